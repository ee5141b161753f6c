#pragma once
// A pawn button of the pawn list: pressing it gives its picture to the slot
// being chosen (NumPlayerSave), unless the other slot already shows that
// picture, and stores the choice ("PawnJoueur1" or "PawnJoueur2").
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "setup/NumPlayerSave.h"

class NotifyPawnNumber : public engine::CloneableComponent<NotifyPawnNumber> {
public:
    engine::Ref<NumPlayerSave> numPlayer;         // the scene's, found when it starts
    engine::Ref<engine::Image> receiverSpriteJ1;  // the slots' pawn previews
    engine::Ref<engine::Image> receiverSpriteJ2;
    engine::Ref<engine::Image> sender;  // this button's picture

    void SetPawnSprite();

protected:
    void start() override;
};

// A pawn button of a list that only remembers the last pawn pressed
// ("pawnSelected"); saved with the next save.
class ChoixPion : public engine::CloneableComponent<ChoixPion> {
public:
    static constexpr const char* KEY_PAWN_SELECTED = "pawnSelected";
    void setPawnSelected();
};
