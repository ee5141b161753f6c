/*
 * Undoes play by keeping copies of the board's state. settled_ holds the state after the last
 * operation: each move or capture choice files it as the state before that step and then refreshes
 * it with keep(), and each player switch files the fresh state as a turn's start. The take-back
 * methods repeat the matching permission test, restore a kept state, bring the recorder along and
 * fire onTakenBack last. Since restore() raises no board event, steps_ and turnStarts_ are
 * adjusted by hand beside it.
 */
#include "rules/TakeBack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "rules/MatchLogger.h"
#include "rules/match/Match.h"
#include "rules/record/GameRecorder.h"

namespace {

bool refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// The same, for the tests that answer "refused".
bool refusal(std::string* why, const char* reason) {
    return !refuse(why, reason);
}

}  // namespace

bool TakeBack::onlineGame() {
    const Match* match = findMatch();
    return match && match->online();
}

bool TakeBack::computerPlays(const Board& board, int colour) {
    // Before the first turn a caller may pass 0 or its complement 3; without this test, colour 0
    // would match a cleared nonHumanPlayer.
    if (colour != Board::PAWN_IS_WHITE && colour != Board::PAWN_IS_BLACK) return false;
    const Match* match = findMatch();
    if (match && match->online()) return false;  // the other side is a person on another device
    return (match && match->seat(colour).kind() == SeatKind::Computer) ||
           board.nonHumanPlayer == colour;
}

void TakeBack::onEnable() {
    Board& board = matchBoard(*this);
    // A turn already under way is not known from its start: its turn pair
    // cannot be taken back, only the steps made from now on.
    clearGame();
    subs_.add(board.onBoardReset.subscribe([this] { clearGame(); }));
    // The board has already recomputed for the new player, so keep() sees the turn's real start.
    // Dropping the steps puts the ended turn out of reach of a single-step undo.
    subs_.add(board.onPlayerSwitched.subscribe([this](int) {
        steps_.clear();
        choiceMade_ = false;
        settled_ = keep();
        turnStarts_.push_back(settled_);
    }));
    subs_.add(board.onPawnMovedPositionRotation.subscribe(
        [this](int col, int row, float angle, int count) {
            // The board reports a move after making it, so settled_ still holds the state before
            // it; it must be filed before keep() replaces it.
            steps_.push_back({settled_, false, {col, row, angle, count}});
            settled_ = keep();
        }));
    subs_.add(board.onCaptureChosen.subscribe([this](int, int) { choiceMade_ = true; }));
    // A choice is complete once the board has recomputed after it.
    subs_.add(board.onBoardUpdated.subscribe([this] {
        // The board also updates inside every move and player switch; those updates add no step
        // here.
        if (!choiceMade_) return;
        choiceMade_ = false;
        steps_.push_back({settled_, true, {}});
        settled_ = keep();
    }));
    subs_.add(board.onGameOver.subscribe([this](int) { gameOver_ = true; }));
}

void TakeBack::onDisable() {
    subs_.clear();
    // What happens while nobody listens is unknown: nothing kept stays valid.
    turnStarts_.clear();
    steps_.clear();
}

void TakeBack::clearGame() {
    turnStarts_.clear();
    steps_.clear();
    choiceMade_ = false;
    gameOver_ = false;
    settled_ = keep();
}

TakeBack::Kept TakeBack::keep() const {
    Kept k;
    k.board = matchBoard(*this).state();
    // A pawn held under the finger is a gesture, not part of the position.
    for (auto& line : k.board.board)
        for (uint32_t& w : line) w &= ~Board::PAWN_IS_SELECTED;
    if (const MatchLogger* l = logger.get()) {
        k.takenPawns = l->takenPawns;
        k.openingMove = l->openingMove;
    }
    return k;
}

void TakeBack::restore(const Kept& kept) {
    Board& board = matchBoard(*this);
    const int nonHuman = board.nonHumanPlayer;
    // Assigns only the BoardState part of the board. No recompute follows, because the kept words
    // already carry their capture and activation bits.
    static_cast<BoardState&>(board) = kept.board;
    board.nonHumanPlayer = nonHuman;
    if (MatchLogger* l = logger.get()) {
        l->takenPawns = kept.takenPawns;
        l->openingMove = kept.openingMove;
    }
    // The next step takes its earlier state from settled_, so it must match the board, including
    // the live nonHumanPlayer.
    settled_ = kept;
    settled_.board.nonHumanPlayer = nonHuman;
    choiceMade_ = false;
}

bool TakeBack::refusedCommon(std::string* why) const {
    if (onlineGame()) return refusal(why, "an online game allows no take-back");
    if (gameOver_) return refusal(why, "the game is over");
    const Board& board = matchBoard(*this);
    if (board.currentPlayer == 0) return refusal(why, "no turn has started");
    if (computerPlays(board, board.currentPlayer)) return refusal(why, "a computer is playing");
    return false;
}

bool TakeBack::canTakeBackStep(std::string* why) const {
    if (refusedCommon(why)) return false;
    if (steps_.empty())
        return refuse(why, "no step made in this turn (an ended turn stays as it was played)");
    return true;
}

bool TakeBack::canTakeBackTurnPair(std::string* why) const {
    if (refusedCommon(why)) return false;
    const Board& board = matchBoard(*this);
    // The complement gives the other colour: ~1 & 3 is 2, and ~2 & 3 is 1.
    if (!computerPlays(board, ~board.currentPlayer & 3))
        return refuse(why, "not against a computer character");
    // moveCount catches a turn that was under way when listening began: it has moves but no kept
    // steps.
    if (!steps_.empty() || board.moveCount != 0)
        return refuse(why, "a step was made in this turn: take it back step by step");
    // The kept starts end with: the person's previous turn, the computer's, this one.
    if (turnStarts_.size() < 3) return refuse(why, "no earlier turn of this player");
    return true;
}

bool TakeBack::allowedFor(int player) const {
    const Board& board = matchBoard(*this);
    if (player != board.currentPlayer) return false;
    return canTakeBackStep() || canTakeBackTurnPair();
}

bool TakeBack::takeBackStep() {
    std::string why;
    if (!canTakeBackStep(&why)) {
        engine::Log::info("take back: step refused: " + why);
        return false;
    }
    // This is a copy because pop_back destroys the entry, and its state is still needed below.
    const KeptStep last = steps_.back();
    steps_.pop_back();
    restore(last.before);
    if (GameRecorder* r = recorder.get()) {
        // A double capture leaves two entries, the move and then the choice, so the first undo
        // reopens the choice and the second removes the move.
        const bool done = last.choice ? r->reopenLastChoice() : r->dropLastStep();
        if (!done) engine::Log::warning("take back: the game record did not follow the step");
    }
    engine::Log::info(std::string("take back: ") + (last.choice ? "capture choice" : "step") +
                      " taken back");
    onTakenBack(TakeBackKind::Step);
    return true;
}

bool TakeBack::takeBackTurnPair() {
    std::string why;
    if (!canTakeBackTurnPair(&why)) {
        engine::Log::info("take back: turn pair refused: " + why);
        return false;
    }
    // Thinking is stopped before the board changes, so that no pending play lands on the restored
    // position.
    if (haltComputers) haltComputers();
    // With starts for person, computer, person, the size goes from 3 to 1, and back() is the
    // person's previous turn.
    turnStarts_.resize(turnStarts_.size() - 2);
    steps_.clear();
    restore(turnStarts_.back());
    // The kept start may hold an older nonHumanPlayer; settled_ has the live one.
    turnStarts_.back() = settled_;
    if (GameRecorder* r = recorder.get())
        if (!r->dropLastTurns(2))
            engine::Log::warning("take back: the game record did not follow the turn pair");
    engine::Log::info("take back: turn pair taken back");
    onTakenBack(TakeBackKind::TurnPair);
    return true;
}

bool TakeBack::takeBack() {
    return stepsInTurn() > 0 ? takeBackStep() : takeBackTurnPair();
}

std::vector<TakeBack::MovedStep> TakeBack::movedSteps() const {
    std::vector<MovedStep> out;
    // A choice entry has only a default move, which would otherwise show up as a step from (0,0).
    for (const KeptStep& s : steps_)
        if (!s.choice) out.push_back(s.moved);
    return out;
}
