#pragma once
// Ends a person's turn by itself once it cannot go on: after a move without
// capture, or a capture after which the moved pawn has no capture left (and
// the vela master after its one move). It waits kPause (kTakeBackPause for
// two people at one device) of game time first,
// so the player sees the result, and then passes the turn as the end-of-turn
// control would. The control itself still ends a chain early.
//
// Only turns of a side played by a person on this device: never the
// computer's, never the remote player's. The stored setting kSettingKey
// (integer, 1 when missing) switches it on and off; it is read when the
// pause is over, so a change in Options counts at once. The pause runs on
// game time: the pause menu and the dialogs that stop time hold it. Any step,
// choice, turn change, new game or end of game in the meantime starts the
// wait again or drops it, and a take-back (which fires no board event) is
// seen by the turn's state no longer being the one waited on.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "rules/board/Board.h"

class AutoEndTurn : public engine::CloneableComponent<AutoEndTurn> {
public:
    static constexpr double kPause = 0.4;  // seconds of game time
    // Two people at one device: an ended turn stays as it was played, so the
    // pause is long enough to reach the take-back before the turn's last
    // step can no longer be undone (against the computer the turn pair can
    // still be taken back afterwards; online there is no take-back at all).
    static constexpr double kTakeBackPause = 1.5;
    static constexpr const char* kSettingKey = "autoEndTurn";

    // Whether the player to move may still make a step in this turn: a
    // pending choice counts as one; a turn with no move yet counts as open.
    static bool turnCanGoOn(const Board& board);
    // The stored setting; on when it was never stored.
    static bool enabledInSettings();

    // An end is on its way (the pause is running).
    bool pending() const { return pending_; }
    // The pause before an end starting now: kTakeBackPause when a TakeBack
    // on the same object lets the player undo steps only until the turn is
    // over, else kPause.
    double pauseNow() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void stepMade();
    void drop();
    engine::Task endAfterPause(std::uint64_t serial, int player, int moveCount, double pause);

    engine::SubscriptionSet subs_;
    std::uint64_t serial_ = 0;  // counts the board events that start or drop the wait
    bool pending_ = false;
    bool gameOver_ = false;
};
