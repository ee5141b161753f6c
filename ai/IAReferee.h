#pragma once
// Ends a game against the computer: 1.5 s of game time after every board
// update it announces the winner when one colour has no pawn left (again
// after every later update while that holds), and it announces the computer's
// opponent as winner, once, when a computer turn lasts more than IAMaxTime
// seconds of game time. Human turns are never timed; while the time scale is
// 0 the game clock and the fixed steps stand still, and so does the referee.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class Board;

class IAReferee : public engine::Component {
public:
    static constexpr double kWinCheckDelay = 1.5;

    float IAMaxTime = 90.f;   // seconds a computer turn may last
    int32_t blackNumber = 0;  // black pawns at the last board update
    int32_t whiteNumber = 0;  // white pawns at the last board update
    int32_t turn = 0;         // the player whose turn started last
    float IATime = 0.f;       // game clock when that turn started

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void turnHasChanged(int newPlayer);
    void boardUpdated();
    engine::Task timer(uint64_t turnSerial);
    engine::Task winCheck();

    Board* board_ = nullptr;
    uint64_t turnSerial_ = 0;  // which turn a timer belongs to
    engine::Subscription switched_, updated_;
};
