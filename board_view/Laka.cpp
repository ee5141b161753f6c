#include "board_view/Laka.h"

#include "engine/core/Log.h"
#include "engine/device/Platform.h"
#include "engine/ui/Screen.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"

void Laka::setScreenOrientation(engine::Orientation orientation) {
    if (engine::Platform* p = engine::Platform::current())
        p->graphics().setOrientation(orientation);
    engine::Screen::set(engine::Screen::width(), engine::Screen::height(), engine::Screen::dpi(),
                        orientation);
}

void Laka::start() {
    Board& board = matchBoard(*this);
    board.reset();  // the match series applies the vela registration here
    const Match* match = findMatch();
    if (match && match->online()) {
        // Both devices of an online game must open with the same player:
        // white, the room's first user, whatever either device has stored.
        board.switchPlayer(Board::PAWN_IS_WHITE);
        return;
    }
    int first;
    switch (board.velaMasterPlayer) {
        case 2:
            first = 1;
            break;
        case 1:
            first = 2;
            break;
        default:
            first = currentFacts().firstPlayer;
    }
    board.switchPlayer(first);
}

void Laka::update() {
    if (matchBoard(*this).nonHumanPlayer == 1 && !hasRotated) {
        engine::Log::info("rotate ");
        setScreenOrientation(engine::Orientation::LandscapeRight);
        hasRotated = true;
    }
}

void Laka::onDisable() {
    setScreenOrientation(engine::Orientation::LandscapeLeft);
    hasRotated = false;
}
