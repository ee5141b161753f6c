/*
 * Decides from the stored settings whether both sides are people here, and if so clears the
 * board's nonHumanPlayer.
 */
#include "rules/TwoPersonGame.h"

#include <string>

#include "engine/storage/Settings.h"
#include "rules/board/Board.h"

namespace {

// A stored player name containing this names a computer character.
constexpr const char* kComputerMark = "(AI)";

bool namesComputer(const std::string& name) {
    return name.find(kComputerMark) != std::string::npos;
}

}  // namespace

bool isTwoPersonGame() {
    const engine::Settings& settings = engine::Settings::instance();
    // Stricter than TakeBack::onlineGame: an isOnline of 2 is not online there, yet it is no
    // two-person game here either.
    return settings.getInt("isOnline") == 0 && !namesComputer(settings.getString("nameJWhite")) &&
           !namesComputer(settings.getString("nameJBlack"));
}

bool prepareTwoPersonGame(Board& board) {
    if (!isTwoPersonGame()) return false;
    board.nonHumanPlayer = 0;
    return true;
}
