#include "rules/board/Board4.h"

std::unique_ptr<Board4> Board4::instance;

Board4& Board4::getInstance() {
    if (!instance) {
        instance.reset(new Board4());
        instance->reset();
    }
    return *instance;
}

void Board4::init() {
    // A fresh state, but for the two fields whose owners set them.
    BoardState fresh;
    fresh.board = INITIAL_POSITION;
    fresh.map = LINK_MAP;
    fresh.velaMasterPlayer = velaMasterPlayer;
    fresh.nonHumanPlayer = nonHumanPlayer;
    static_cast<BoardState&>(*this) = fresh;
}

void Board4::reset() {
    init();
    updateBoard();
    raiseBoardReset();
}
