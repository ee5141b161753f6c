/*
 * Chooses the vela master once, at scene start, by combining the registration word with the stored
 * main player.
 */
#include "rules/VelaSetter.h"

#include "engine/storage/Settings.h"
#include "rules/VelaRegistration.h"
#include "rules/board/Board4.h"

void VelaSetter::start() {
    Board4& board = Board4::getInstance();
    if (!VelaRegistration::namesMainPlayer(VelaRegistration::forThisGame())) {
        board.velaMasterPlayer = 0;
        return;
    }
    const int main = engine::Settings::instance().getInt("playerMain");
    // A stored number that is neither colour gives 0, so no player is restricted.
    board.velaMasterPlayer = main == Board::PAWN_IS_WHITE || main == Board::PAWN_IS_BLACK
                                 ? static_cast<uint32_t>(main)
                                 : 0;
}
