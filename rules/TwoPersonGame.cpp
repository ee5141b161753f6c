/*
 * Clears the board's non-human colour when the match has two people; a missing match counts as no.
 */
#include "rules/TwoPersonGame.h"

#include "rules/board/Board.h"
#include "rules/match/Match.h"

bool isTwoPersonGame() {
    const Match* match = findMatch();
    return match && match->twoPeople();
}

bool prepareTwoPersonGame(Board& board) {
    if (!isTwoPersonGame()) return false;
    board.nonHumanPlayer = 0;
    return true;
}
