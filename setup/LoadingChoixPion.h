#pragma once
// The pawn list of the set-up screen: when it opens, its buttons show the
// pawns of the stored theme in the theme's order (button i, picture i). The
// pawn sets come from the Pion component on the same object.
#include <vector>

#include "board_view/Pion.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

class LoadingChoixPion : public engine::CloneableComponent<LoadingChoixPion> {
public:
    engine::Ref<Pion> pions;                         // found when enabled
    std::vector<engine::Ref<engine::Image>> gopion;  // the pawn buttons

protected:
    void onEnable() override;
};
