#include "rules/AutoEndTurn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/TakeBack.h"
#include "rules/match/Match.h"

bool AutoEndTurn::turnCanGoOn(const Board& board) {
    if (board.isWaitingCapture || board.moveCount == 0) return true;
    if (board.movedWithoutCapture) return false;
    // Every step the board would accept now: the rules are the board's, not
    // restated here.
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (board.canStepFrom(c, r)) return true;
    return false;
}

bool AutoEndTurn::enabledInSettings() {
    const engine::Settings& s = engine::Settings::instance();
    return !s.hasKey(kSettingKey) || s.getInt(kSettingKey) != 0;
}

void AutoEndTurn::onEnable() {
    Board& board = matchBoard(*this);
    gameOver_ = false;
    subs_.add(board.onPawnMoved.subscribe([this](int, int, int, int) { stepMade(); }));
    subs_.add(board.onCaptureChosen.subscribe([this](int, int) { stepMade(); }));
    subs_.add(board.onPlayerSwitched.subscribe([this](int) { drop(); }));
    subs_.add(board.onBoardReset.subscribe([this] {
        gameOver_ = false;
        drop();
    }));
    subs_.add(board.onGameOver.subscribe([this](int) {
        gameOver_ = true;
        drop();
    }));
}

void AutoEndTurn::onDisable() {
    subs_.clear();
    drop();
}

void AutoEndTurn::drop() {
    ++serial_;
    pending_ = false;
    stopAllTasks();
}

void AutoEndTurn::stepMade() {
    drop();
    if (gameOver_) return;
    const Board& board = matchBoard(*this);
    // A choice's capture is on the board only after this event: whether the
    // turn can go on is asked when the pause is over.
    pending_ = true;
    startTask(endAfterPause(serial_, board.currentPlayer, board.moveCount, pauseNow()));
}

double AutoEndTurn::pauseNow() const {
    const TakeBack* takeBack = gameObject().getComponent<TakeBack>();
    if (!takeBack || !takeBack->isActiveAndEnabled() || TakeBack::onlineGame()) return kPause;
    const Board& board = matchBoard(*this);
    return TakeBack::computerPlays(board, ~board.currentPlayer & 3) ? kPause : kTakeBackPause;
}

engine::Task AutoEndTurn::endAfterPause(std::uint64_t serial, int player, int moveCount,
                                        double pause) {
    co_await engine::seconds(pause);
    if (serial != serial_) co_return;
    pending_ = false;
    Board& board = matchBoard(*this);
    // The state waited on: a take-back changes the step count or brings the
    // choice back without an event.
    if (board.currentPlayer != player || board.moveCount != moveCount) co_return;
    if (!board.isHuman() || TakeBack::computerPlays(board, player)) co_return;
    if (!enabledInSettings() || turnCanGoOn(board)) co_return;
    engine::Log::info("turn ended by itself: no move left");
    board.switchPlayer(~player & 3);
}
