/*
 * Derives the local colour from the room's user order, which both devices must see alike, and
 * resets the board with it.
 */
#include "online/DisableRemotePlayer.h"

#include "engine/core/Log.h"
#include "online/OnlineGameLink.h"
#include "rules/match/Match.h"

void DisableRemotePlayer::onEnable() {
    const gameserver::RoomPtr room = OnlineGameLink::gameRoom();
    if (!room || room->userList().empty()) {
        engine::Log::warning("DisableRemotePlayer: no game room, the colours are not set");
        return;
    }
    Board& board = matchBoard(*this);
    // With users A then B, A's device gets white and marks black (2) as remote; B's marks white
    // (1).
    const bool white = room->userList().front()->name() == OnlineGameLink::playerName();
    board.nonHumanPlayer = white ? Board::PAWN_IS_BLACK : Board::PAWN_IS_WHITE;
    engine::Log::info(std::string("Playing ") + (white ? "white" : "black") + " in " +
                      room->name());
    board.reset();
}
