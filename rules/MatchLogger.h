#pragma once
// Watches the main board and writes facts about the game to the log: the
// opening, named after the first pawn removed in the game, and the pair of
// players when the game ends. It is also where the match series reads and
// deletes the record of a pair of players; this build keeps no records, so
// getRecord answers an empty record for every pair.
//
// While enabled it listens to the main board (moves, removed pawns, game over,
// reset); every reset starts a new game for it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class MatchLogger : public engine::CloneableComponent<MatchLogger> {
public:
    // Opening codes: the first capture of a game. The initial position allows
    // five first captures per colour; under the vela rule every opening is VELA.
    static constexpr int32_t KOBAKA_WHITE = 0;      // (5,2) west, withdrawal at (6,2)
    static constexpr int32_t LEHAVANANA_WHITE = 1;  // (3,3) north-east: (5,1), (6,0)
    static constexpr int32_t VAKILOHA_WHITE = 2;    // (4,3) north: (4,1), (4,0)
    static constexpr int32_t LEHAVIA_WHITE = 3;     // (5,3) north-west: (3,1), (2,0)
    static constexpr int32_t FOHY_WHITE = 4;        // (5,2) west, approach at (3,2)
    static constexpr int32_t KOBAKA_BLACK = 5;      // (3,2) east, withdrawal at (2,2)
    static constexpr int32_t LEHAVANANA_BLACK = 6;  // (3,1) south-east: (5,3), (6,4)
    static constexpr int32_t VAKILOHA_BLACK = 7;    // (4,1) south: (4,3), (4,4)
    static constexpr int32_t LEHAVIA_BLACK = 8;     // (5,1) south-west: (3,3), (2,4)
    static constexpr int32_t FOHY_BLACK = 9;        // (3,2) east, approach at (5,2)
    static constexpr int32_t VELA = 10;             // any first capture under the vela rule

    int32_t takenPawns = 0;            // pawns removed since the last initialisation
    int32_t openingMove = 0;           // kept from the last game when a first capture is unknown
    bool velaActif = false;            // stored "Vela" is "True"
    std::string scoreStringKey = "k";  // "<white name>-<black name>"

    // A new game: counts from zero and rereads the players' names.
    void initMe();
    // onPawnTaken of the main board.
    void onTaken(int col, int row);
    // onGameOver of the main board.
    void OnGameOver(int winner);
    // onPawnMovedPositionRotation of the main board: the point left, the
    // move's angle and the moves of the turn so far.
    void countPawnMoved(int fromCol, int fromRow, float direction, int unUsed);
    // Not subscribed.
    void onPawnMoved(int fromCol, int fromRaw, int toCol, int toRow) {}

    // The series record of a pair of players; nullopt would mean "not known
    // yet", which this logger never answers.
    virtual std::optional<std::string> getRecord(const std::string& key);
    // Deletes a series record; there is none to delete.
    virtual void killRecord(const std::string& key);

    // The opening named by the first removed pawn at (col, row) without the
    // vela rule; `previous` for a point no first capture of the initial
    // position can remove.
    static int32_t openingAt(int col, int row, int32_t previous);

    struct MovedStep {
        int col, row;  // the point left
        float angle;
        int count;  // moves of the turn including this one
    };
    // The moves of the current game, oldest first.
    const std::vector<MovedStep>& moveHistory() const { return history_; }

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    engine::SubscriptionSet subs_;
    std::vector<MovedStep> history_;
};
