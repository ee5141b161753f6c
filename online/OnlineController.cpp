#include "online/OnlineController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "online/LoginInterface.h"
#include "online/OnlineGameLink.h"
#include "online/SmartFoxManager.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"

using engine::GameObject;

void OnlineController::onEnable() {
    const Match* match = findMatch();
    isOnline = match && match->online();
    gameOver_ = false;
    opponentSeen_ = false;
    Board4& board = Board4::getInstance();
    board_.add(board.onPlayerSwitched.subscribe([this](int p) { onPlayerSwitched(p); }));
    board_.add(board.onPawnMoved.subscribe(
        [this](int fc, int fr, int tc, int tr) { onPawnMoved(fc, fr, tc, tr); }));
    board_.add(board.onCaptureChosen.subscribe([this](int c, int r) { onCaptureChosen(c, r); }));
    board_.add(board.onGameOver.subscribe([this](int w) { onGameOver(w); }));
    // A new game on the board (the game start resets it) is not over yet.
    board_.add(board.onBoardReset.subscribe([this] { gameOver_ = false; }));
}

void OnlineController::onDisable() {
    board_.clear();
}

void OnlineController::onPawnMoved(int fromCol, int fromRaw, int toCol, int toRow) {
    OnlineGameLink::send(SmartFoxManager::CODE_MOVE, fromCol, fromRaw, toCol, toRow);
}

void OnlineController::onPlayerSwitched(int) {
    OnlineGameLink::send(SmartFoxManager::CODE_SWITCH, 0, 0, 0, 0);
}

void OnlineController::onCaptureChosen(int col, int row) {
    OnlineGameLink::send(SmartFoxManager::CODE_CHOSE, 0, 0, col, row);
}

void OnlineController::onGameOver(int winner) {
    gameOver_ = true;
    if (LoginInterface* lobby = OnlineGameLink::hostRoomGame()) {
        // The host-room reading has no win codes: a game lost here is told
        // as this device's give-up; the winner's device says nothing.
        if (winner == Board4::getInstance().nonHumanPlayer) lobby->GivingUp();
        return;
    }
    SmartFoxManager& manager = SmartFoxManager::getInstance();
    // The peer knows the end it sent; sending it back would start a loop of
    // game overs between the two devices.
    if (manager.replayingGameOver()) return;
    if (winner == Board::PAWN_IS_BLACK)
        manager.SendMoveEvent(SmartFoxManager::CODE_WIN_BLACK, 0, 0, 0, 0);
    else if (winner == Board::PAWN_IS_WHITE)
        manager.SendMoveEvent(SmartFoxManager::CODE_WIN_WHITE, 0, 0, 0, 0);
}

void OnlineController::fixedUpdate() {
    if (gameOver_) return;
    gameserver::Client* client = OnlineGameLink::client();
    if (!client) return;
    const auto joined = client->joinedRooms();
    if (joined.empty()) return;
    const gameserver::RoomPtr& room = joined.front();
    if (room->name() == SmartFoxManager::DEFAULT_ROOM || room->name() == LoginInterface::LOBBY_ROOM)
        return;
    const bool full = room->userCount() == 2;
    const bool hostRooms = OnlineGameLink::hostRoomGame() != nullptr;
    if (hostRooms) {
        // A host waits alone in its new room until the opponent comes: only
        // a room that has held both players can lose one.
        if (full != opponentSeen_ || !full)
            if (GameObject* waiting = scenes().find("OnlineWaitingPlayerDialog", true))
                if (waiting->activeSelf() != (!full && !opponentSeen_))
                    waiting->setActive(!full && !opponentSeen_);
        if (full) opponentSeen_ = true;
        if (!opponentSeen_) return;
    }
    if (full) return;
    // The last capture may have ended the game before the referee, who waits
    // a moment, said so; a peer who won quits at once. The board's winner
    // stands then, not a draw.
    const Board4& board = Board4::getInstance();
    const int white = board.countPawn(Board::PAWN_IS_WHITE);
    const int black = board.countPawn(Board::PAWN_IS_BLACK);
    if ((white == 0) != (black == 0)) {
        const int winner = white == 0 ? Board::PAWN_IS_BLACK : Board::PAWN_IS_WHITE;
        engine::Log::info("The opponent has left " + room->name() + " after the last capture: " +
                          (winner == Board::PAWN_IS_WHITE ? "white" : "black") + " wins");
        Board4::getInstance().endGame(winner);
        return;
    }
    engine::Log::info("The opponent has left " + room->name() + ": the game is a draw");
    Board4::getInstance().endGame(Board::PAWN_IS_BOTH);
}
