#pragma once
// The two slot buttons of the set-up screen: the name list and the pawn list
// that open next act on the slot pressed. The slot goes to the scene's
// NumPlayerSave and to the stored "numPlayerClicked" (which the name list
// reads when it opens).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "setup/NumPlayerSave.h"

class EnvoyerNum : public engine::CloneableComponent<EnvoyerNum> {
public:
    static constexpr const char* KEY_NUM_PLAYER_CLICKED = "numPlayerClicked";

    engine::Ref<NumPlayerSave> numPlayer;  // the scene's, found when it starts

    void EnvoyerNumJoueur1();
    void EnvoyerNumJoueur2();

protected:
    void start() override;

private:
    void send(int slot);
};
