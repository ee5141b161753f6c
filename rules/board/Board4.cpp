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
    currentPlayer = 0;
    isWaitingCapture = false;
    lastDirection = 0;
    moveCount = 0;
    takingWhite = takingBlack = 0;
    movedWithoutCapture = false;
    lastRow = lastCol = -1;
    map = LINK_MAP;
    board = INITIAL_POSITION;
}

void Board4::reset() {
    init();
    updateBoard();
    raiseBoardReset();
}
