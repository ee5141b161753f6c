#pragma once
// Writes down the game on the main board as it is played, step by step, for a
// move list and for the game file saved at the end.
//
// While enabled it listens to the main board. A record begins at a board reset
// (or at once, when enabled on a board that is at the opening with no turn
// started); the first turn's start gives the first player and the vela
// master; each step is written when the board reports the pawn's move, with
// the kind of its capture read from the pawns removed, and a pending choice
// is completed when the board reports it; the first game over ends the record,
// and later steps and game overs of the same game are ignored with a log line.
// A game whose start it missed is not recorded (said at its first step seen).
//
// The board reports only the winner. Whoever ends a game for another reason
// says so first with expectEnd (a give-up, a timeout, an agreed draw); without
// it a win is written as won and a draw as declared. When the moves had
// already ended the game on the board (the other side has no pawn or no step
// left), the board's result is written whatever the reported end.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "rules/record/GameFile.h"

class GameRecorder : public engine::CloneableComponent<GameRecorder> {
public:
    // Header fields of the saved game; the scene fills them in.
    std::string whiteName;
    std::string blackName;
    std::string theme;
    // The computer's seed for the game, when a character that keeps one plays.
    std::optional<uint64_t> seed;
    // When set, each finished game is saved there (GameStore) as it ends.
    std::filesystem::path saveFolder;

    // Fired after every change of the record: a step, a choice, a new turn,
    // the end, a new game.
    engine::OwnedEvent<GameRecorder> onRecordChanged;

    const GameRecord& record() const { return record_; }
    // The notation of the game so far (a pending choice shows as '?').
    std::string moveText() const { return writeMoveText(record_); }
    // Whether a game is being written down: a start was seen, and no end yet.
    bool recording() const { return recording_ && !record_.finished(); }
    // The game file of the record with the header fields above; the date is
    // that of the first turn's start.
    GameFile gameFile() const;
    // The file the last finished game was saved to; empty when none was.
    const std::filesystem::path& savedFile() const { return savedFile_; }

    // The reason of the next game over, when its winner fits it (a give-up or
    // a timeout needs a winner, an agreed draw winner 3); then forgotten.
    void expectEnd(EndReason reason) { expectedEnd_ = reason; }
    // A game resumed from a save is the saved game played on: its turns are
    // replayed through the board, so the record rebuilds itself, and only the
    // date of its first turn has to come from the save. Ignored when empty.
    void continueFrom(std::string date) {
        if (!date.empty()) continuedDate_ = std::move(date);
    }

    // Taking back, so the record matches the board again. Each answers false
    // (and changes nothing) when the record has nothing of that kind to drop:
    // no game written, the game over, or not the expected shape.
    // The last step of the turn in progress; the turn goes with its only step.
    bool dropLastStep();
    // The choice of the turn's last step: it waits for its choice again.
    bool reopenLastChoice();
    // The last `count` whole turns, when the turn in progress has no step yet.
    bool dropLastTurns(int count);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void newGame();
    void turnStarted(int player);
    void pawnTaken(int col, int row);
    void pawnMoved(int fromCol, int fromRow, int toCol, int toRow);
    void captureChosen(int col, int row);
    void gameOver(int winner);
    // Whether a step may be written now; logs the first one that may not.
    bool accepting(const char* what);

    engine::SubscriptionSet subs_;
    GameRecord record_;
    std::string date_;
    bool recording_ = false;
    bool turnOpen_ = false;                   // the current turn has a step
    std::vector<std::pair<int, int>> taken_;  // points removed since the last step
    bool ignoredReported_ = false;            // a step after the end was logged for this game
    bool missedReported_ = false;             // a step of a game begun unseen was logged
    EndReason expectedEnd_ = EndReason::None;
    std::filesystem::path savedFile_;
    std::string continuedDate_;  // taken by the next game's first turn
};
