#pragma once
// The five computer characters of the game scene: one inactive child of the
// AIManager's object per character, named as the set-up stores it, carrying an
// IAPlayer and the character's policy.
//
//   "CareFree(AI)"   RandomIAPolitic          plays at random
//   "Glutton(AI)"    LeastEnnemyPolitic       fewest opposing pawns left
//   "Traveller(AI)"  LongestComboOnlyPolitic  longest chain
//   "Conqueror(AI)"  MaxTerritoryPolitic      largest territory
//   "Mixed(AI)"      MixedIAPolitic           weighted mix, coefficients below
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {
class GameObject;
}

struct MixedCoefficients {
    int32_t myTerritoryCoeff, opponentTerritory, myInDangerCoeff, opponentInDangerCoeff,
        myCountCoeff, opponentCountCoeff;
};

namespace AICharacters {

inline constexpr std::array<std::string_view, 5> kNames = {
    "CareFree(AI)", "Glutton(AI)", "Traveller(AI)", "Conqueror(AI)", "Mixed(AI)"};

// "Mixed(AI)"'s weights, tuned by playing it against the other characters.
extern const MixedCoefficients kMixed;

// Makes the five characters (inactive) under `manager`.
void addTo(engine::GameObject& manager);

// Makes one character by name under `parent`; nullptr for an unknown name.
engine::GameObject* add(engine::GameObject& parent, std::string_view name);

}  // namespace AICharacters
