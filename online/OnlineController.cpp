#include "online/OnlineController.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "online/SmartFoxManager.h"
#include "rules/board/Board4.h"

void OnlineController::onEnable() {
    const engine::Settings& settings = engine::Settings::instance();
    isOnline = settings.hasKey("isOnline") && settings.getInt("isOnline") == 1;
    gameOver_ = false;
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
    SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_MOVE, fromCol, fromRaw,
                                                 toCol, toRow);
}

void OnlineController::onPlayerSwitched(int) {
    SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_SWITCH, 0, 0, 0, 0);
}

void OnlineController::onCaptureChosen(int col, int row) {
    SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_CHOSE, 0, 0, col, row);
}

void OnlineController::onGameOver(int winner) {
    gameOver_ = true;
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
    SmartFoxManager* manager = SmartFoxManager::existing();
    gameserver::Client* client = manager ? manager->smarFox() : nullptr;
    if (!client) return;
    const auto joined = client->joinedRooms();
    if (joined.empty() || joined.front()->name() == SmartFoxManager::DEFAULT_ROOM) return;
    if (joined.front()->userCount() == 2) return;
    engine::Log::info("The opponent has left " + joined.front()->name() + ": the game is a draw");
    Board4::getInstance().endGame(Board::PAWN_IS_BOTH);
}
