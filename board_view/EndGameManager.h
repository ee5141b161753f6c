#pragma once
// The end-of-game dialog. The game controller writes `winner` and shows the
// dialog's object; on being shown the dialog picks its message: a draw, a
// win, or, against the computer or a remote player, a loss when that side
// won. In a game between two people on one device a win of black turns the
// dialog by 180 degrees to face black's side. The answer buttons are those
// of UserDialog.
//
// The game controller reaches the dialog only through `winner` and the
// object's activation, through EndGameDialog.
#include <cstdint>

#include "engine/core/Ref.h"
#include "rules/EndGameDialog.h"
#include "screens/UserDialog.h"

class EndGameManager : public engine::CloneableComponent<EndGameManager, UserDialog>,
                       public EndGameDialog {
public:
    // winner (EndGameDialog): 0 none yet, 1 white, 2 black, 3 draw
    engine::Ref<engine::GameObject> winMessage;
    engine::Ref<engine::GameObject> loseMessage;
    engine::Ref<engine::GameObject> drawMessage;

    // Shows the message for `winner` and turns the dialog; runs whenever the
    // dialog is shown.
    void chooseMessage();

protected:
    void onEnable() override;
};
