#pragma once
// The game scene's match: made from the stored settings when the scene wakes,
// after the controller has put the default names in place, with the set-up's
// reading of which names the computer plays. The match's board is the game's
// board (Board4), and its theme the scene's.
#include <string>

namespace engine {
class GameObject;
}

class MatchOwner;

MatchOwner& addGameMatch(engine::GameObject& canvas, const std::string& theme);
