/*
 * Referees one two-player game: play() finds the sender's seat, turns the numeric code into an
 * Action with decode() and hands it to the method for that action. Steps, choices and turn ends
 * are put to board_ first, and a refusal returns before record_ is touched, so the two advance
 * together. A step that leaves a capture choice open is recorded as Pending until choose() fills
 * in its kind. Endings by request, by clock and by abandonment all pass through finish(), after
 * which play() refuses further requests. Seats are numbered 1 and 2, so `~seat & 3` is the other
 * seat and `seat - 1` the array index.
 */
#include "server/Match.h"

#include "rules/record/Notation.h"

namespace gameserver {
namespace {

enum class Action {
    Step,
    EndTurn,
    Choose,
    OfferDraw,
    AcceptDraw,
    RefuseDraw,
    Claim,
    GiveUp,
    Pause,
    Resume,
    Unknown
};
struct Decoded {
    Action action = Action::Unknown;
    int colour = 0;  // the colour the code names: who answers, who gives up, who wins
};

// Codes 0 to 2 mean the same in both lobbies and are settled first; the others depend on `codes`.
// Code 4 accepts a draw for white in PresetRooms but pauses in HostRooms, and code 3 is Unknown in
// HostRooms. The colour comes from the client's code alone, so the methods that receive it compare
// it with the sender's real seat.
Decoded decode(MoveCodes codes, std::int32_t code) {
    switch (code) {
        case 0:
            return {Action::Step};
        case 1:
            return {Action::EndTurn};
        case 2:
            return {Action::Choose};
        default:
            break;
    }
    if (codes == MoveCodes::PresetRooms) {
        switch (code) {
            case 3:
                return {Action::OfferDraw};
            case 4:
                return {Action::AcceptDraw, Board::PAWN_IS_WHITE};
            case 5:
                return {Action::RefuseDraw, Board::PAWN_IS_WHITE};
            case 6:
                return {Action::AcceptDraw, Board::PAWN_IS_BLACK};
            case 7:
                return {Action::RefuseDraw, Board::PAWN_IS_BLACK};
            case 8:
                return {Action::Claim, Board::PAWN_IS_BLACK};
            case 9:
                return {Action::Claim, Board::PAWN_IS_WHITE};
            case 10:
                return {Action::Claim, Board::PAWN_IS_BOTH};
            default:
                return {};
        }
    }
    switch (code) {
        case 4:
            return {Action::Pause};
        case 5:
            return {Action::Resume};
        case 6:  // the joiner, who plays black
            return {Action::GiveUp, Board::PAWN_IS_BLACK};
        case 7:
            return {Action::GiveUp, Board::PAWN_IS_WHITE};
        default:
            return {};
    }
}

// The first rule a refused move broke, as the board reports it.
std::string moveFault(int code) {
    // The faults are tested as bits, so when several are set the earliest test decides the text. A
    // code with none of them reaches the last line, which prints its number.
    if (code & Board::MOVE_OUT_BOARD) return "the step leaves the board";
    if (code & Board::MOVE_ON_WAITING_CAPTURE) return "a capture choice is pending";
    if (code & Board::MOVE_INACTIVE_PAWN) return "that pawn cannot move now";
    if (code & Board::MOVE_ON_OCCUPIED_POSITION) return "the point is taken";
    if (code & Board::MOVE_ON_ILLEGAL_PATH) return "no line joins the two points";
    if (code & Board::MOVE_ON_DIRTY_POSITION) return "the pawn was on that point in this turn";
    if (code & Board::MOVE_ON_DIRTY_DIRECTION) return "the pawn went that way in this turn";
    if (code & Board::MOVE_TWICE_WITH_NO_CAPTURE) return "a step without capture ends the turn";
    if (code & Board::CAPTURE_NON_MARKED_PAWN) return "that pawn is not one of the choice";
    return "the rules refuse the step (code " + std::to_string(code) + ")";
}

// Whether a removed or chosen point lies on the approach line of the step
// (beyond its target) or on its withdrawal line (behind its start).
CaptureKind kindOf(const Step& s, int col, int row) {
    const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
    // Applied to (0, 0), the direction becomes an offset that can be scaled by k. A step from (3,
    // 2) to (4, 2) gives (1, 0): the point (6, 2) then matches at k = 2 as Approach, and (2, 2) at
    // k = 1 as Withdrawal.
    const Vector2 next = Board::computeInverseDirection(0, 0, d);
    const int dc = static_cast<int>(next.x), dr = static_cast<int>(next.y);
    for (int k = 1; k < Board::colsCount; ++k) {
        if (col == s.toCol + k * dc && row == s.toRow + k * dr) return CaptureKind::Approach;
        if (col == s.fromCol - k * dc && row == s.fromRow - k * dr) return CaptureKind::Withdrawal;
    }
    return CaptureKind::None;
}

Match::Verdict refused(std::string why) {
    return {false, std::move(why), false};
}
Match::Verdict accepted(bool finished = false) {
    return {true, {}, finished};
}

}  // namespace

std::optional<MoveCodes> moveCodesNamed(std::string_view name) {
    if (name == "presetRooms") return MoveCodes::PresetRooms;
    if (name == "hostRooms") return MoveCodes::HostRooms;
    return std::nullopt;
}

std::string_view matchEndName(MatchEnd end) {
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added ending; the return after the switch covers values outside the enum.
    switch (end) {
        case MatchEnd::None:
            return "";
        case MatchEnd::Board:
            return "board";
        case MatchEnd::GaveUp:
            return "gaveUp";
        case MatchEnd::DrawAgreed:
            return "drawAgreed";
        case MatchEnd::TimedOut:
            return "timedOut";
        case MatchEnd::Abandoned:
            return "abandoned";
    }
    return "";
}

Match::Match(MoveCodes codes, std::int32_t whiteUser, std::int32_t blackUser, Clock::time_point now,
             Clock::duration turnLimit)
    : codes_(codes), white_(whiteUser), black_(blackUser), turnStart_(now), turnLimit_(turnLimit) {
    board_.board = Board::INITIAL_POSITION;
    board_.map = Board::LINK_MAP;
    board_.updateBoard();
    // Both devices open with white, the room's first user.
    board_.switchPlayer(Board::PAWN_IS_WHITE);
    // Must name the same colour as switchPlayer() above, or the recorded turns would be credited
    // to the wrong side.
    record_.firstPlayer = Board::PAWN_IS_WHITE;
}

// The seat number is the board's own colour value, which lets it be compared directly with
// currentPlayer and with masked pawn bits.
int Match::seatOf(std::int32_t user) const {
    if (user == white_) return Board::PAWN_IS_WHITE;
    if (user == black_) return Board::PAWN_IS_BLACK;
    return 0;
}

Match::Verdict Match::play(std::int32_t user, const MoveRequest& r, Clock::time_point now) {
    const int seat = seatOf(user);
    if (seat == 0) return refused("you have no seat in this game");
    if (finished()) return refused("the game is over");
    const Decoded d = decode(codes_, r.code);
    Verdict v;
    switch (d.action) {
        case Action::Step:
        case Action::Choose:
        case Action::EndTurn:
            // Only these three actions need the turn; draw answers, give-ups and pauses are taken
            // from either seat while the game runs.
            if (seat != toMove()) return refused("not your turn");
            v = d.action == Action::Step     ? step(seat, r)
                : d.action == Action::Choose ? choose(seat, r)
                                             : endTurn(seat, now);
            break;
        case Action::OfferDraw:
            // An offer is stored as the sender's own yes, so an accept from the other seat
            // completes the agreement.
            v = drawAnswer(seat, seat, true);
            break;
        case Action::AcceptDraw:
        case Action::RefuseDraw:
            v = drawAnswer(seat, d.colour, d.action == Action::AcceptDraw);
            break;
        case Action::Claim:
            v = claim(seat, d.colour);
            break;
        case Action::GiveUp:
            v = giveUp(seat, d.colour);
            break;
        case Action::Pause:
        case Action::Resume:
            // The position and turnStart_ stay as they are; the request is only acknowledged and
            // counted below.
            v = accepted();
            break;
        case Action::Unknown:
            return refused("unknown move code " + std::to_string(r.code));
    }
    // Counts accepted requests of every kind, pauses and draw answers included, not just steps.
    if (v.accepted) ++accepted_;
    return v;
}

Match::Verdict Match::step(int seat, const MoveRequest& r) {
    const int other = ~seat & 3;
    if ((board_.getPawnAt(r.fromCol, r.fromRow) & Board::MASK_PAWN) != static_cast<uint32_t>(seat))
        return refused("no pawn of yours on that point");
    if (Board::computeDirection(r.fromCol, r.fromRow, r.toCol, r.toRow) == 0)
        return refused("a step goes to a neighbouring point");
    // These three values must be read before board_.move() changes the position: the pawn count
    // shows whether something was captured, moveCount whether this step opens a turn, and `beyond`
    // on which side the capture lay.
    const int before = board_.countPawn(other);
    const bool first = board_.moveCount == 0;
    const uint32_t beyond = [&] {
        const uint8_t d = Board::computeDirection(r.fromCol, r.fromRow, r.toCol, r.toRow);
        const Vector2 v = Board::computeInverseDirection(r.toCol, r.toRow, d);
        return board_.getPawnAt(static_cast<int>(v.x), static_cast<int>(v.y)) & Board::MASK_PAWN;
    }();
    const int fault = board_.move(r.fromCol, r.fromRow, r.toCol, r.toRow);
    if (fault != 0) return refused(moveFault(fault));
    Step s{r.fromCol, r.fromRow, r.toCol, r.toRow, CaptureKind::None};
    // Tested before the count, because the kind is still open while the board waits for a choice.
    if (board_.isWaitingCapture) {
        s.kind = CaptureKind::Pending;
    } else if (board_.countPawn(other) < before) {
        const uint8_t d = Board::computeDirection(r.fromCol, r.fromRow, r.toCol, r.toRow);
        const Vector2 v = Board::computeInverseDirection(r.toCol, r.toRow, d);
        // Approach needs an opposing pawn just past the target before the move and an empty point
        // there after it. If that point did not change, the lost pawns stood behind the start.
        const bool approach = beyond == static_cast<uint32_t>(other) &&
                              (board_.getPawnAt(static_cast<int>(v.x), static_cast<int>(v.y)) &
                               Board::MASK_PAWN) == Board::PAWN_IS_NONE;
        s.kind = approach ? CaptureKind::Approach : CaptureKind::Withdrawal;
    }
    // The first step of a turn opens a new entry and further steps of the same turn join it. The
    // second test keeps back() valid on an empty record.
    if (first || record_.turns.empty()) record_.turns.emplace_back();
    record_.turns.back().steps.push_back(s);
    if (board_.countPawn(other) == 0) {
        finish(MatchEnd::Board, GameResult::won(seat));
        return accepted(true);
    }
    return accepted();
}

// The chosen point arrives in toCol and toRow; the from fields are not read. The line it lies on
// is worked out from the recorded step, since the request does not carry that step.
Match::Verdict Match::choose(int seat, const MoveRequest& r) {
    if (!board_.isWaitingCapture) return refused("no capture choice is pending");
    const int fault = board_.chooseCapture(r.toCol, r.toRow);
    if (fault != 0) return refused(moveFault(fault));
    if (!record_.turns.empty() && !record_.turns.back().steps.empty()) {
        Step& last = record_.turns.back().steps.back();
        last.kind = kindOf(last, r.toCol, r.toRow);
    }
    if (board_.countPawn(~seat & 3) == 0) {
        finish(MatchEnd::Board, GameResult::won(seat));
        return accepted(true);
    }
    return accepted();
}

Match::Verdict Match::endTurn(int seat, Clock::time_point now) {
    if (board_.isWaitingCapture) return refused("a capture choice is pending");
    if (board_.moveCount == 0) return refused("you have not moved in this turn");
    board_.switchPlayer();
    // A turn that did not pass shows only in currentPlayer still being `seat`. Checking this
    // before turnStart_ is set keeps a refused request from restarting the turn clock.
    if (board_.currentPlayer == seat) return refused("the turn cannot end now");
    turnStart_ = now;
    // currentPlayer is the opponent by now; if none of their pawns can step, the seat that just
    // ended its turn wins.
    if (!hasAnyStep(board_.currentPlayer)) {
        finish(MatchEnd::Board, GameResult::won(seat));
        return accepted(true);
    }
    return accepted();
}

bool Match::hasAnyStep(int player) const {
    // The array is indexed by row and then column, while canStepFrom() takes the column first.
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if ((board_.board[r][c] & Board::MASK_PAWN) == static_cast<uint32_t>(player) &&
                board_.canStepFrom(c, r))
                return true;
    return false;
}

// One refusal clears both flags, the offering seat's too, so a later agreement needs a fresh yes
// from each side.
Match::Verdict Match::drawAnswer(int seat, int colour, bool accept) {
    if (colour != seat) return refused("a seat answers a draw offer for its own colour only");
    if (!accept) {
        drawYes_ = {false, false};
        return accepted();
    }
    drawYes_[seat - 1] = true;
    if (drawYes_[0] && drawYes_[1]) {
        finish(MatchEnd::DrawAgreed, GameResult::drawAgreed());
        return accepted(true);
    }
    return accepted();
}

Match::Verdict Match::claim(int seat, int winner) {
    // Naming the other colour the winner is giving the game up; any other
    // claim is for the server to decide, and it has not.
    if (winner == (~seat & 3)) return giveUp(seat, seat);
    if (winner == Board::PAWN_IS_BOTH) return refused("a draw needs both seats' agreement");
    return refused("the server decides the result: the game is not won on the board");
}

Match::Verdict Match::giveUp(int seat, int colour) {
    // Stops a seat from ending the game for its opponent: code 7 in HostRooms names white, so it
    // is refused when black sends it.
    if (colour != seat) return refused("a seat can give up its own game only");
    finish(MatchEnd::GaveUp, GameResult::gaveUp(seat));
    return accepted(true);
}

bool Match::seatAway(int seat, Clock::time_point now, Clock::duration grace) {
    if (finished() || seat < 1 || seat > 2 || awayUntil_[seat - 1]) return false;
    // The deadline doubles as the away mark. The start is kept beside it for abandonNow(), because
    // with different grace lengths the earlier deadline need not belong to whoever left first.
    awayUntil_[seat - 1] = now + grace;
    awaySince_[seat - 1] = now;
    return true;
}

bool Match::seatBack(int seat) {
    if (seat < 1 || seat > 2 || !awayUntil_[seat - 1]) return false;
    awayUntil_[seat - 1].reset();
    return true;
}

bool Match::checkClocks(Clock::time_point now) {
    if (finished()) return false;
    // The seat whose grace ran out first loses; with both gone past their
    // grace the game has no winner.
    int gone = 0, goneCount = 0;
    for (int seat = 1; seat <= 2; ++seat) {
        const auto& until = awayUntil_[seat - 1];
        if (!until || now < *until) continue;
        ++goneCount;
        if (gone == 0 || *until < *awayUntil_[gone - 1]) gone = seat;
    }
    if (goneCount == 2) {
        finish(MatchEnd::Abandoned, GameResult::draw());
        return true;
    }
    if (gone != 0) {
        finish(MatchEnd::Abandoned, GameResult{~gone & 3, EndReason::Won});
        return true;
    }
    // Reached only when no grace period has run out, so a player who is both gone and out of time
    // ends as Abandoned, not TimedOut.
    if (turnLimit_ > Clock::duration::zero() && now - turnStart_ >= turnLimit_) {
        finish(MatchEnd::TimedOut, GameResult::timedOut(toMove()));
        return true;
    }
    return false;
}

void Match::abandonNow() {
    if (finished()) return;
    int gone = 0;
    for (int seat = 1; seat <= 2; ++seat)
        if (awayUntil_[seat - 1] && (gone == 0 || awaySince_[seat - 1] < awaySince_[gone - 1]))
            gone = seat;
    finish(MatchEnd::Abandoned, gone ? GameResult{~gone & 3, EndReason::Won} : GameResult::draw());
}

// Overwrites whatever result was there, so callers first make sure the game is still running.
// Clearing the deadlines leaves no seat marked away in a finished game.
void Match::finish(MatchEnd end, GameResult result) {
    end_ = end;
    record_.result = result;
    awayUntil_ = {};
}

std::string Match::recordText() const {
    return writeMoveText(record_);
}

}  // namespace gameserver
