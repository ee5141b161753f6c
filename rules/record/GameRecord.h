#pragma once
// One game as the rules saw it: the steps of every turn, what each step
// captured, who moved first, the vela master and how the game ended. Points
// are board points (column 0-8, row 0-4 from black's side), as everywhere in
// the rules; only the notation turns them into names (Notation.h).
//
// A record holds no position: the positions follow from replaying the steps
// from the opening position, which the notation's parser does and checks.
#include <cstddef>
#include <cstdint>
#include <vector>

// What a step captured.
enum class CaptureKind : uint8_t {
    None,        // nothing: a move without capture
    Approach,    // the line beyond the target point
    Withdrawal,  // the line behind the starting point
    Pending,     // both were possible and the game ended before the choice
};

struct Step {
    int fromCol = 0;
    int fromRow = 0;
    int toCol = 0;
    int toRow = 0;
    CaptureKind kind = CaptureKind::None;
    friend bool operator==(const Step&, const Step&) = default;
};

// The steps of one player between two turn switches: one pawn's chain, so each
// step starts where the previous one ended. A turn has at least one step.
struct Turn {
    std::vector<Step> steps;
    friend bool operator==(const Turn&, const Turn&) = default;
};

// Why the game ended. The board reports only the winner; the other reasons
// come from whoever ended the game.
enum class EndReason : uint8_t {
    None,        // not over
    Won,         // won on the board, or no other reason was reported
    GaveUp,      // the loser gave up
    TimedOut,    // the loser ran out of time
    DrawAgreed,  // both players agreed to a draw
    Draw,        // a draw declared otherwise (the opponent left, ...)
};

struct GameResult {
    int winner = 0;  // 0 not over, 1 white, 2 black, 3 draw (as the board's onGameOver)
    EndReason reason = EndReason::None;

    static GameResult won(int winner) { return {winner, EndReason::Won}; }
    static GameResult gaveUp(int loser) { return {~loser & 3, EndReason::GaveUp}; }
    static GameResult timedOut(int loser) { return {~loser & 3, EndReason::TimedOut}; }
    static GameResult drawAgreed() { return {3, EndReason::DrawAgreed}; }
    static GameResult draw() { return {3, EndReason::Draw}; }

    bool over() const { return reason != EndReason::None; }
    // The player who gave up or ran out of time; 0 for the other reasons.
    int loser() const {
        return reason == EndReason::GaveUp || reason == EndReason::TimedOut ? ~winner & 3 : 0;
    }
    friend bool operator==(const GameResult&, const GameResult&) = default;
};

struct GameRecord {
    int firstPlayer = 0;      // 1 or 2; 0 while no turn has started
    uint32_t velaMaster = 0;  // the vela master when the game started; 0 for none
    std::vector<Turn> turns;  // played alternately, firstPlayer's first
    GameResult result;

    int playerOfTurn(std::size_t turn) const {
        return turn % 2 == 0 ? firstPlayer : ~firstPlayer & 3;
    }
    bool finished() const { return result.over(); }
    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};
