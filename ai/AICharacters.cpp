/*
 * Builds computer characters as child objects, each pairing an IAPlayer with the policy type its
 * exact name selects; addTo feeds the known names to add, and make assembles the object.
 */
#include "ai/AICharacters.h"

#include <string>

#include "ai/IAPlayer.h"
#include "ai/IAPolitic.h"
#include "engine/core/GameObject.h"

namespace AICharacters {

// Values follow the field order of MixedCoefficients, so one pawn of either colour weighs as much
// as ten influenced points.
const MixedCoefficients kMixed = {1, -1, -2, 2, 10, -10};

namespace {

template <class Policy>
Policy& make(engine::GameObject& parent, std::string_view name) {
    engine::GameObject& o = engine::GameObject::create(std::string(name), &parent);
    // Switched off before the components arrive: IAPlayer reads IAColor when enabled, and no
    // colour has been assigned yet.
    o.setActive(false);
    o.addComponent<IAPlayer>();
    return o.addComponent<Policy>();
}

}  // namespace

engine::GameObject* add(engine::GameObject& parent, std::string_view name) {
    if (name == "CareFree(AI)") return &make<RandomIAPolitic>(parent, name).gameObject();
    if (name == "Glutton(AI)") return &make<LeastEnnemyPolitic>(parent, name).gameObject();
    if (name == "Traveller(AI)") return &make<LongestComboOnlyPolitic>(parent, name).gameObject();
    if (name == "Conqueror(AI)") return &make<MaxTerritoryPolitic>(parent, name).gameObject();
    if (name == "Mixed(AI)") {
        MixedIAPolitic& p = make<MixedIAPolitic>(parent, name);
        // The policy's own coefficients default to 0, which would reduce every score to its random
        // fraction.
        p.myTerritoryCoeff = kMixed.myTerritoryCoeff;
        p.opponentTerritory = kMixed.opponentTerritory;
        p.myInDangerCoeff = kMixed.myInDangerCoeff;
        p.opponentInDangerCoeff = kMixed.opponentInDangerCoeff;
        p.myCountCoeff = kMixed.myCountCoeff;
        p.opponentCountCoeff = kMixed.opponentCountCoeff;
        return &p.gameObject();
    }
    return nullptr;
}

void addTo(engine::GameObject& manager) {
    for (std::string_view name : kNames) add(manager, name);
}

}  // namespace AICharacters
