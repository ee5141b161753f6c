#pragma once
// "Master(AI)": the computer character that searches complete turns on the
// point-set rules (MasterSearch) instead of scoring every sequence of one
// turn. Like an IAPlayer it listens to the game board, thinks when the board
// hands the turn to its colour, plays the chosen turn step by step with
// pauses a person can follow, then passes the turn; it gives the game up when
// it has no move.
//
// The thinking runs off the main thread: a std::jthread searches a copy of
// the position and hands the result back through a queue that update()
// polls once per frame; the board is only ever touched on the main thread.
// The thinking is stopped (stop token, then joined) when the turn changes,
// when the game ends, and when the component is disabled or destroyed.
//
// Three strengths, by node budget, each capped at 2 s of thinking. Its play
// varies from game to game: each game has a seed of its own (drawn from the
// shared random generator when it starts, or given for a game to replay),
// and the turn is picked by that seed among the turns of nearly the best
// value (easy, medium) or of exactly the best value (strong).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>

#include "ai/master/MasterSearch.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "rules/board/Board.h"

enum class MasterStrength { Easy, Medium, Strong };

struct MasterLevel {
    long nodes;
    int noise;   // hundredths of a pawn of the evaluation's seeded noise
    int margin;  // the varied pick's margin (MasterLimits::margin); 0: equal turns only
};
MasterLevel masterLevel(MasterStrength s);
const char* masterStrengthName(MasterStrength s);
std::optional<MasterStrength> masterStrengthNamed(std::string_view name);

// The strength chosen in the set-up, stored under this key as
// masterStrengthName's word. Missing or unknown, it reads as medium (and an
// unknown value is logged), so a hand-edited or older settings file still
// gives a game.
inline constexpr const char* kMasterStrengthKey = "masterStrength";
MasterStrength storedMasterStrength();

// Called first on a thinking thread: it yields the cores to the frame's
// thread (a nice value below the process's), so a search that keeps a core
// busy never delays a frame where the cores are few. Harmless where the
// system refuses.
void lowerThinkingPriority();

// What the thinking thread hands to the main thread, tagged with the turn it
// belongs to so a late answer to a turn that is over is dropped.
class MasterResultQueue {
public:
    struct Item {
        uint64_t turn = 0;
        MasterResult result;
    };
    void push(Item item);
    std::optional<Item> tryPop();
    // Blocks until an item is there or `stop` fires (tools; never the game).
    void waitNonEmpty(std::stop_token stop = {});
    // The same for at most `limit`; true when an item is there.
    bool waitFor(std::chrono::milliseconds limit);
    void clear();

private:
    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<Item> items_;
};

class MasterPlayer : public engine::Component {
public:
    static constexpr std::string_view kName = "Master(AI)";
    // Seconds of game time, as the other characters pause.
    static constexpr double kStepPause = 1.25;
    static constexpr double kSwitchPause = 0.5;
    static constexpr double kForfeitPause = 7.0;
    static constexpr double kForcedStartDelay = 2.0;

    uint8_t IAColor = 0;  // 1 white, 2 black; set before the character is woken
    MasterStrength strength = MasterStrength::Medium;
    std::chrono::milliseconds timeCap{2000};
    long nodesOverride = 0;   // > 0 replaces the strength's node budget (tools)
    MasterWeights weights;    // the evaluation; its noise comes from the strength
    MasterStyle style;        // the search's ordering and extensions (tools change it)
    bool useEndgames = true;  // read the shared endgame tables once they are there
    double stepPause = kStepPause;
    double switchPause = kSwitchPause;
    double forfeitPause = kForfeitPause;

    // The turn taken from the queue, before its first step is played.
    engine::OwnedEvent<MasterPlayer, const MasterResult&> onTurnChosen;

    // The seed of the game: drawn when the character starts and at every
    // new game on the board (a board reset); fired when it changes.
    uint64_t gameSeed() const { return seed_; }
    engine::OwnedEvent<MasterPlayer, uint64_t> onGameSeed;
    // Plays the game with this seed instead (a saved game resumed, a game
    // replayed); holds until the next board reset.
    void setGameSeed(uint64_t seed);

    bool thinking() const { return thinking_; }
    // Blocks until the thinking thread has answered (tools: the arena runs
    // game time only between answers, so the thinking costs no game time).
    void waitForThought();

    MasterPlayer();
    ~MasterPlayer() override;

protected:
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void turnHasChanged(int player);
    void startThinking();
    void stopThinking();
    void drawSeed();
    static engine::Task delayedStart(engine::Ref<MasterPlayer> self, uint64_t switchesHeard);
    engine::Task play(MasterResult result, uint64_t turn);

    Board* board_ = nullptr;
    std::unique_ptr<MasterSearch> search_;
    MasterResultQueue queue_;
    std::jthread worker_;
    uint64_t turn_ = 0;  // turns started; the queue's tags
    uint64_t switchesHeard_ = 0;
    bool thinking_ = false;
    bool gameOver_ = false;
    uint64_t seed_ = 0;
    bool seeded_ = false;  // seed_ is this game's
    engine::SubscriptionSet subscriptions_;
};

// The character's object: "Master(AI)", inactive, carrying a MasterPlayer.
namespace MasterCharacter {
engine::GameObject& add(engine::GameObject& parent, MasterStrength strength);
}

// Wakes the Master(AI) children of its object for the colours the scene's
// match seats it at, at the stored strength, as AIManager does for the five
// characters (and, like it, never in an online game nor without a match). A scene adds it next to
// AIManager with the character as a child.
class MasterManager : public engine::Component {
protected:
    void start() override;
};
