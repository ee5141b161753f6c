#pragma once
// The game of one game room as the server referees it: the two seats (the
// room's first user plays white and moves first), the position, whose turn it
// is, the record, the turn clock and the result. Every step, capture choice,
// end of turn, draw answer and give-up of a seat goes through play(); a
// refusal names the rule and leaves the match exactly as it was. The result
// is set here only: by the board, by the loser's give-up, by the two seats'
// agreement on a draw, by the turn clock, or by a seat that stays away past
// its grace period. No message of one seat can make the other lose.
//
// Not thread-safe: the room's lock guards it.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/board/Board.h"
#include "rules/record/GameRecord.h"

namespace gameserver {

// How a zone's clients write the five move variables' "turn" code. The two
// lobbies of the game read the codes differently.
enum class MoveCodes {
    PresetRooms,  // 0 step, 1 end of turn, 2 choice, 3 draw offer, 4-7 draw answers, 8-10 results
    HostRooms,    // 0 step, 1 end of turn, 2 choice, 4 pause, 5 resume, 6-7 give-ups
};
// "presetRooms", "hostRooms"; nothing for any other name.
std::optional<MoveCodes> moveCodesNamed(std::string_view name);

// One request of a seat: the five move variables ("turn", "fromcol",
// "fromrow", "colAt", "rowAt").
struct MoveRequest {
    std::int32_t code = 0;
    std::int32_t fromCol = 0, fromRow = 0, toCol = 0, toRow = 0;
};

// How a match ended, beyond the winner the record holds.
enum class MatchEnd : std::uint8_t {
    None,
    Board,       // won on the board
    GaveUp,      // the loser gave up
    DrawAgreed,  // both seats agreed
    TimedOut,    // the player to move ran out of the turn's time
    Abandoned,   // a seat stayed away past its grace period
};
// "board", "gaveUp", "drawAgreed", "timedOut", "abandoned"; "" for None.
std::string_view matchEndName(MatchEnd end);

class Match {
public:
    using Clock = std::chrono::steady_clock;

    struct Verdict {
        bool accepted = false;
        std::string reason;     // why it was refused
        bool finished = false;  // this request ended the match
    };

    // `turnLimit` of zero: turns have no time limit.
    Match(MoveCodes codes, std::int32_t whiteUser, std::int32_t blackUser, Clock::time_point now,
          Clock::duration turnLimit);

    // 1 white, 2 black, 0 for a user who has no seat.
    int seatOf(std::int32_t user) const;
    std::int32_t userOf(int seat) const { return seat == 1 ? white_ : seat == 2 ? black_ : 0; }

    Verdict play(std::int32_t user, const MoveRequest& request, Clock::time_point now);
    // The seat passes to another user: its player came back on a new
    // connection (or to a server restarted since), as a session token proved.
    void reseat(int seat, std::int32_t user) { (seat == 1 ? white_ : black_) = user; }

    // A seat left the room, lost its connection or fell silent: the other
    // seat wins at `now + grace` unless the seat is back before. False when
    // it was marked already (its deadline stands) or the match is over.
    bool seatAway(int seat, Clock::time_point now, Clock::duration grace);
    // False when the seat was not away.
    bool seatBack(int seat);
    bool away(int seat) const { return awayUntil_[seat - 1].has_value(); }
    std::optional<Clock::time_point> graceDeadline(int seat) const { return awayUntil_[seat - 1]; }
    // Ends the match if the turn's time or a grace period has run out; true
    // when it did.
    bool checkClocks(Clock::time_point now);
    // The room goes away with the match in progress: the seat away the
    // longest loses by abandonment (a draw when neither was away).
    void abandonNow();

    bool finished() const { return end_ != MatchEnd::None; }
    MatchEnd end() const { return end_; }
    const GameResult& result() const { return record_.result; }
    const GameRecord& record() const { return record_; }
    // The record in the notation of the game's records, result included.
    std::string recordText() const;
    const Board& board() const { return board_; }
    int toMove() const { return board_.currentPlayer; }
    std::uint64_t acceptedSteps() const { return accepted_; }
    Clock::time_point turnStartedAt() const { return turnStart_; }
    Clock::duration turnLimit() const { return turnLimit_; }
    MoveCodes codes() const { return codes_; }

private:
    Verdict step(int seat, const MoveRequest& r);
    Verdict choose(int seat, const MoveRequest& r);
    Verdict endTurn(int seat, Clock::time_point now);
    Verdict drawAnswer(int seat, int colour, bool accept);
    Verdict claim(int seat, int winner);
    Verdict giveUp(int seat, int colour);
    void finish(MatchEnd end, GameResult result);
    bool hasAnyStep(int player) const;

    MoveCodes codes_;
    std::int32_t white_, black_;
    Board board_;
    GameRecord record_;
    MatchEnd end_ = MatchEnd::None;
    Clock::time_point turnStart_;
    Clock::duration turnLimit_;
    std::array<bool, 2> drawYes_{false, false};
    std::array<std::optional<Clock::time_point>, 2> awayUntil_{};
    std::array<Clock::time_point, 2> awaySince_{};
    std::uint64_t accepted_ = 0;
};

}  // namespace gameserver
