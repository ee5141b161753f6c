#pragma once
// The decorative characters beside the set-up screen: each time it is
// enabled, one figure of each side, picked at random, shows and the others
// hide. CharacterSelecto is the same on other screens.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class CharacterManager : public engine::CloneableComponent<CharacterManager> {
public:
    std::vector<engine::Ref<engine::GameObject>> leftSide;
    std::vector<engine::Ref<engine::GameObject>> rightSide;

protected:
    void onEnable() override;
};

class CharacterSelecto : public engine::CloneableComponent<CharacterSelecto, CharacterManager> {};
