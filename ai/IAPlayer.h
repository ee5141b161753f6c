#pragma once
// One computer character's player: when the board hands the turn to its
// colour it enumerates every move sequence it could play this turn, scores each
// with the policy on the same object, and plays the best one on the game board
// step by step, with pauses a person can follow, then passes the turn.
//
// The search runs as many small tasks on this component's runner. Each task
// follows one pawn from one point and pauses 0.1 s of game time after every
// move that leaves no capture choice pending, so the work spreads over frames;
// the execution task waits until every exploration task is through, then
// chooses and plays. All pauses are game time: a paused game holds the computer.
//
// Lifecycle: enabled -> listens to Board4.onPlayerSwitched (unless virtual),
// and if its colour already moves, starts its turn 2 s later unless a turn
// change has reached it meanwhile or its colour no longer moves; started -> marks
// its colour as the board's non-human player and finds its policy; disabled ->
// stops listening and stops every task of the search.
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/IABoard.h"
#include "ai/IAPolitic.h"
#include "ai/PathStep.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "rules/board/Board.h"

class IAPlayer : public engine::Component {
public:
    // Seconds of game time of the search's and the play's pauses.
    static constexpr double kExplorePause = 0.1;
    static constexpr double kSearchPoll = 0.5;
    static constexpr double kStepPause = 1.25;
    static constexpr double kSwitchPause = 0.5;
    static constexpr double kForfeitPause = 7.0;
    static constexpr double kForcedStartDelay = 2.0;

    uint8_t IAColor = 0;             // 1 white, 2 black; set before the character is woken
    int32_t level = 0;               // character data; no computation reads it
    IAPolitic* politique = nullptr;  // the policy on this object, found at start
    bool isVirtual = false;          // a virtual character never listens nor plays
    Board* board = nullptr;          // the game board, set when enabled
    int32_t runningExplorator = 0;   // exploration tasks started and not through yet
    std::vector<Path> myBigList;     // candidate paths of this turn, in the order found

    // False for a character that plays this device's own colour for its
    // player (the online autoplay): the board's non-human colour stays the
    // remote one.
    bool marksNonHuman = true;

    // Fired by the execution task once it has chosen (before the first step is
    // played): the path and its score. Not fired on a forfeit.
    engine::OwnedEvent<IAPlayer, const Path&, float> onPathChosen;

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void turnHasChanged(int newPlayer);
    void forceTurnHasChanged();
    // The delayed start of a character woken during its colour's turn.
    static engine::Task delayedForcedStart(engine::Ref<IAPlayer> self, uint64_t switchesHeard);
    void explore(Board& gameBoard);
    engine::Task startExplore(int fromCol, int fromRow, Path path,
                              std::unique_ptr<IABoard> original, int lastDir,
                              std::vector<Path>* pathList);
    engine::Task execute();

    engine::Subscription switched_;
    uint64_t switchesHeard_ = 0;  // turn changes received from the board
};
