/*
 * Turns the board's events into a GameRecord. The handlers subscribed in onEnable share record_
 * and a few flags: turnStarted closes the current turn, pawnTaken collects removed points, and
 * pawnMoved uses them to classify the step it appends. captureChosen later fills in a step left
 * Pending, while the drop and reopen methods undo such entries. gameOver settles the result and,
 * when a folder is set, saves the file. The order matters: removals must arrive before the move
 * they belong to, and a step before its choice.
 */
#include "rules/record/GameRecorder.h"

#include <chrono>

#include "engine/core/Log.h"
#include "rules/match/Match.h"
#include "rules/record/GameStore.h"

namespace {

// Whether a removed (or chosen) point lies on the approach line of the step
// (beyond its target) or on its withdrawal line (behind its start).
CaptureKind kindOf(const Step& s, std::pair<int, int> point) {
    const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
    // Applying the direction to (0, 0) yields its offset, dc and dr. For a step from (3,2) to
    // (4,2) that is (1,0), so k = 1 tests (5,2) for approach and (2,2) for withdrawal.
    const Vector2 next = Board::computeInverseDirection(0, 0, d);
    const int dc = static_cast<int>(next.x), dr = static_cast<int>(next.y);
    // No line is longer than the wider side of the board, so this bound reaches every point;
    // candidates off the board simply never match.
    for (int k = 1; k < Board::colsCount; ++k) {
        if (point == std::pair{s.toCol + k * dc, s.toRow + k * dr}) return CaptureKind::Approach;
        if (point == std::pair{s.fromCol - k * dc, s.fromRow - k * dr})
            return CaptureKind::Withdrawal;
    }
    return CaptureKind::None;
}

// Compares only the pawn bits of each cell, so other flags stored there do not matter.
bool atOpening(const Board& b) {
    if (b.currentPlayer != 0 || b.moveCount != 0) return false;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if ((b.board[r][c] & Board::MASK_PAWN) != Board::INITIAL_POSITION[r][c]) return false;
    return true;
}

}  // namespace

void GameRecorder::onEnable() {
    Board& board = matchBoard(*this);
    subs_.add(board.onBoardReset.subscribe([this] { newGame(); }));
    subs_.add(board.onPlayerSwitched.subscribe([this](int player) { turnStarted(player); }));
    subs_.add(board.onPawnTaken.subscribe([this](int c, int r) { pawnTaken(c, r); }));
    subs_.add(board.onPawnMoved.subscribe(
        [this](int fc, int fr, int tc, int tr) { pawnMoved(fc, fr, tc, tr); }));
    subs_.add(board.onCaptureChosen.subscribe([this](int c, int r) { captureChosen(c, r); }));
    subs_.add(board.onGameOver.subscribe([this](int winner) { gameOver(winner); }));
    // Otherwise the record waits for the next reset: the board may hold a
    // game that is over (a new one is about to start) or one that goes on
    // unrecorded, which is said when its first step comes.
    if (atOpening(board)) newGame();
}

void GameRecorder::onDisable() {
    subs_.clear();
    // Steps made while nobody listens are lost, so the record stops here for
    // good; a finished record stays as it is.
    recording_ = recording_ && record_.finished();
}

// Before the first turn date_ is still empty and the current time stands in for it.
GameFile GameRecorder::gameFile() const {
    return GameFile{whiteName, blackName,
                    theme,     date_.empty() ? dateText(std::chrono::system_clock::now()) : date_,
                    record_,   seed};
}

// Resets everything belonging to one game but leaves continuedDate_ alone: a date given before the
// reset must survive until the first turn takes it.
void GameRecorder::newGame() {
    record_ = GameRecord{};
    date_.clear();
    recording_ = true;
    turnOpen_ = false;
    taken_.clear();
    ignoredReported_ = false;
    missedReported_ = false;
    expectedEnd_ = EndReason::None;
    savedFile_.clear();
    onRecordChanged();
}

// The two flags limit each message to one per game; newGame rearms them.
bool GameRecorder::accepting(const char* what) {
    if (!recording_) {
        if (!missedReported_)
            engine::Log::info(
                "game recorder: the game on the board began before the recorder and "
                "is not recorded");
        missedReported_ = true;
        return false;
    }
    if (!record_.finished()) return true;
    if (!ignoredReported_) {
        engine::Log::info(std::string("game recorder: a ") + what +
                          " after the end of the game is not recorded");
        ignoredReported_ = true;
    }
    return false;
}

void GameRecorder::turnStarted(int player) {
    if (!accepting("turn")) return;
    // True only for the game's first turn; dropping turns keeps firstPlayer, so a replayed opening
    // turn does not change the date or the vela master.
    if (record_.firstPlayer == 0) {
        record_.firstPlayer = player;
        record_.velaMaster = matchBoard(*this).velaMasterPlayer;
        date_ = continuedDate_.empty() ? dateText(std::chrono::system_clock::now())
                                       : std::exchange(continuedDate_, std::string());
    }
    // The turn itself is added by its first step, so record_ never holds an empty turn.
    turnOpen_ = false;
    onRecordChanged();
}

void GameRecorder::pawnTaken(int col, int row) {
    // Tests recording() rather than accepting(), so a removal is dropped without a log line.
    if (recording()) taken_.emplace_back(col, row);
}

void GameRecorder::pawnMoved(int fromCol, int fromRow, int toCol, int toRow) {
    if (!accepting("step")) return;
    Step step{fromCol, fromRow, toCol, toRow, CaptureKind::None};
    if (!taken_.empty()) {
        // One point is enough, since a step captures along a single line.
        step.kind = kindOf(step, taken_.front());
        if (step.kind == CaptureKind::None)
            engine::Log::error("game recorder: the pawns removed by " + writeTurn(Turn{{step}}) +
                               " lie on neither of its lines");
    } else if (matchBoard(*this).isWaitingCapture) {
        step.kind = CaptureKind::Pending;
    }
    // Left in place, these points would give the next step a capture it did not make.
    taken_.clear();
    if (!turnOpen_) {
        record_.turns.emplace_back();
        turnOpen_ = true;
    }
    record_.turns.back().steps.push_back(step);
    onRecordChanged();
}

void GameRecorder::captureChosen(int col, int row) {
    if (!accepting("capture choice")) return;
    // Points removed by the choice belong to the step already written, not to the next one.
    taken_.clear();
    if (record_.turns.empty() || record_.turns.back().steps.back().kind != CaptureKind::Pending) {
        engine::Log::warning("game recorder: a capture choice with no step waiting for one");
        return;
    }
    Step& step = record_.turns.back().steps.back();
    step.kind = kindOf(step, {col, row});
    if (step.kind == CaptureKind::None)
        engine::Log::error("game recorder: the chosen point " + pointName(col, row) +
                           " lies on neither line of " + writeTurn(Turn{{step}}));
    onRecordChanged();
}

bool GameRecorder::dropLastStep() {
    if (!recording() || !turnOpen_ || record_.turns.empty()) return false;
    std::vector<Step>& steps = record_.turns.back().steps;
    steps.pop_back();
    if (steps.empty()) {
        // An empty turn must go, because other methods call steps.back() unchecked; the next step
        // then opens a new one.
        record_.turns.pop_back();
        turnOpen_ = false;
    }
    taken_.clear();
    onRecordChanged();
    return true;
}

// The record does not tell a chosen capture from a forced one, so the caller must know that this
// step had a choice.
bool GameRecorder::reopenLastChoice() {
    if (!recording() || !turnOpen_ || record_.turns.empty()) return false;
    Step& step = record_.turns.back().steps.back();
    if (step.kind != CaptureKind::Approach && step.kind != CaptureKind::Withdrawal) return false;
    step.kind = CaptureKind::Pending;
    taken_.clear();
    onRecordChanged();
    return true;
}

bool GameRecorder::dropLastTurns(int count) {
    // The sign is tested before the cast, which would turn a negative count into a huge one. With
    // 5 turns, a count of 2 leaves 3 and a count of 6 is refused.
    if (!recording() || turnOpen_ || count < 0 ||
        record_.turns.size() < static_cast<std::size_t>(count))
        return false;
    record_.turns.resize(record_.turns.size() - static_cast<std::size_t>(count));
    taken_.clear();
    onRecordChanged();
    return true;
}

void GameRecorder::gameOver(int winner) {
    // Taken before the check below, so the reason is used up even when this game over is ignored.
    const EndReason expected = std::exchange(expectedEnd_, EndReason::None);
    if (!accepting("game over")) return;
    taken_.clear();
    if (winner == Board::PAWN_IS_WHITE || winner == Board::PAWN_IS_BLACK) {
        record_.result = GameResult::won(winner);
        // An agreed draw announced for a game that has a winner is disregarded, and the result
        // stays Won.
        if (expected == EndReason::GaveUp || expected == EndReason::TimedOut)
            record_.result.reason = expected;
    } else if (winner == Board::PAWN_IS_BOTH) {
        record_.result =
            expected == EndReason::DrawAgreed ? GameResult::drawAgreed() : GameResult::draw();
    } else {
        engine::Log::warning("game recorder: a game over without a winner (" +
                             std::to_string(winner) + ") is not recorded");
        return;
    }
    // Whoever ended the game (a give-up, a clock, an opponent who left) may
    // have done so after the board had already ended it; the record keeps
    // the board's result, which is what its moves show.
    if (const int onBoard = winnerOnBoard(record_);
        onBoard != 0 && !(record_.result == GameResult::won(onBoard))) {
        engine::Log::info("game recorder: the moves had already ended the game, " +
                          writeResult(GameResult::won(onBoard)) + "; recorded so instead of '" +
                          writeResult(record_.result) + "'");
        // For example, a timeout reported with winner 1 becomes a plain win for 1 if the moves had
        // already won it.
        record_.result = GameResult::won(onBoard);
    }
    // Saving comes after the result is final, because gameFile() copies record_, and before the
    // event, so listeners can read savedFile_. If the save fails, savedFile_ stays empty.
    if (!saveFolder.empty())
        if (std::optional<std::filesystem::path> file = GameStore(saveFolder).save(gameFile()))
            savedFile_ = *file;
    onRecordChanged();
}
