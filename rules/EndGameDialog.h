#pragma once
// What the game controller needs of the end-of-game dialog: a place to write
// the winner before the dialog's object is made active, since the dialog picks
// its message when it becomes active.
//
// The dialog is a component of its own family (a dialog panel), so this is a
// second base rather than a component base:
//
//   class EndGameManager : public engine::CloneableComponent<EndGameManager, UserDialog>,
//                          public EndGameDialog { ... };
//
// and the scene sets GameController::endGameDialog to that component. The
// controller reaches the object through the component and the winner through
// this base.
#include <cstdint>

class EndGameDialog {
public:
    int32_t winner = 0;  // 1 white, 2 black, 3 draw; 0 none yet

    virtual ~EndGameDialog() = default;
};
