#include "ai/IAReferee.h"

#include "engine/core/Time.h"
#include "rules/match/Match.h"

void IAReferee::onEnable() {
    board_ = &matchBoard(*this);
    switched_ = board_->onPlayerSwitched.subscribe([this](int p) { turnHasChanged(p); });
    updated_ = board_->onBoardUpdated.subscribe([this] { boardUpdated(); });
}

void IAReferee::onDisable() {
    switched_.reset();
    updated_.reset();
}

void IAReferee::turnHasChanged(int newPlayer) {
    turn = newPlayer;
    IATime = static_cast<float>(time().time());
    startTask(timer(++turnSerial_));
}

void IAReferee::boardUpdated() {
    whiteNumber = 0;
    blackNumber = 0;
    for (int row = 0; row < Board::rowsCount; ++row) {
        for (int col = 0; col < Board::colsCount; ++col) {
            const uint32_t pawn = board_->getPawnAt(col, row) & Board::MASK_PAWN;
            if (pawn == Board::PAWN_IS_WHITE) ++whiteNumber;
            if (pawn == Board::PAWN_IS_BLACK) ++blackNumber;
        }
    }
    startTask(winCheck());
}

// A timer belongs to one turn: it ends when that turn is over, even if the
// same colour moves again by the time it looks, so a turn is timed once.
engine::Task IAReferee::timer(uint64_t turnSerial) {
    while (turnSerial == turnSerial_ && turn == board_->nonHumanPlayer) {
        if (time().time() - IATime > IAMaxTime) {
            board_->endGame(~turn & 3);
            co_return;
        }
        co_await engine::nextFixedStep();
    }
}

engine::Task IAReferee::winCheck() {
    co_await engine::seconds(kWinCheckDelay);
    if (blackNumber == 0 && whiteNumber > 0)
        board_->endGame(1);
    else if (blackNumber > 0 && whiteNumber == 0)
        board_->endGame(2);
}
