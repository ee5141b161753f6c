#pragma once
// The first-player toggles of the set-up screen and the hand-over to the game:
// mainPlayer() gives GameDescriptor the two previews' pawns (slot 1 white,
// slot 2 black), stores the slot names as the white and black players and the
// main player's colour ("playerMain": 1 when toggle1 is on, else 2), which
// moves first when there is no vela master. The game scene reads what it
// stored last, so the start control calls it too.
//
// When it starts, the toggles take the stored colour (any other value leaves
// them as the scene set them), and mainPlayer() runs once.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

class SetPlayers : public engine::CloneableComponent<SetPlayers> {
public:
    static constexpr const char* KEY_PLAYER_MAIN = "playerMain";

    engine::Ref<engine::Toggle> toggle1;  // white moves first
    engine::Ref<engine::Toggle> toggle2;  // black moves first
    engine::Ref<engine::Image> player1pion;
    engine::Ref<engine::Image> player2pion;
    engine::Ref<engine::Text> joueur1;
    engine::Ref<engine::Text> joueur2;
    std::int32_t main = 1;

    void mainPlayer();

protected:
    void start() override;
};
