#include "rules/VelaSetter.h"

#include "rules/VelaRegistration.h"
#include "rules/match/Match.h"

void VelaSetter::start() {
    Board& board = matchBoard(*this);
    const MatchFacts facts = currentFacts();
    if (!VelaRegistration::namesMainPlayer(VelaRegistration::forThisGame())) {
        board.velaMasterPlayer = 0;
        return;
    }
    const int main = facts.firstPlayer;
    board.velaMasterPlayer = main == Board::PAWN_IS_WHITE || main == Board::PAWN_IS_BLACK
                                 ? static_cast<uint32_t>(main)
                                 : 0;
}
