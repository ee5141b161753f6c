/*
 * Plays the turns of a computer seat without holding up the game's frames. When the board hands
 * over the turn, the position is copied and searched on a worker thread of its own; the result
 * comes back through a locked queue, is taken in update(), and is then played step by step by a
 * task that pauses between moves. A turn counter ties these stages together: a result or task
 * carrying an older number is dropped. The search object is shared with the worker by bare
 * pointer, so a running thought must be stopped and joined before that object is changed, cleared
 * or destroyed.
 */
#include "ai/master/MasterPlayer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "ai/master/MasterCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"
#include "rules/match/Match.h"

MasterLevel masterLevel(MasterStrength s) {
    switch (s) {
        case MasterStrength::Easy:
            return {2000, 40, 50};
        case MasterStrength::Medium:
            return {20000, 25, 25};
        case MasterStrength::Strong:
            return {200000, 0, 0};
    }
    // Reached only by a value outside the three cases, which then plays as medium.
    return {20000, 25, 25};
}

const char* masterStrengthName(MasterStrength s) {
    switch (s) {
        case MasterStrength::Easy:
            return "easy";
        case MasterStrength::Medium:
            return "medium";
        case MasterStrength::Strong:
            return "strong";
    }
    return "?";
}

// Compares with masterStrengthName, so the spellings live in one place. The match is exact: "easy"
// is found, while "Easy" or "?" gives nothing.
std::optional<MasterStrength> masterStrengthNamed(std::string_view name) {
    for (MasterStrength s : {MasterStrength::Easy, MasterStrength::Medium, MasterStrength::Strong})
        if (name == masterStrengthName(s)) return s;
    return std::nullopt;
}

// A missing setting is normal and gives medium silently; a stored word that is not recognised
// gives medium too, but with a warning.
MasterStrength storedMasterStrength() {
    const engine::Settings& settings = engine::Settings::instance();
    if (!settings.hasKey(kMasterStrengthKey)) return MasterStrength::Medium;
    const std::string stored = settings.getString(kMasterStrengthKey);
    if (auto s = masterStrengthNamed(stored)) return *s;
    engine::Log::warning(std::string("Master(AI): stored strength \"") + stored +
                         "\" is not easy, medium or strong; playing medium");
    return MasterStrength::Medium;
}

void lowerThinkingPriority() {
    // On Linux a nice value belongs to the thread named by its id.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // getpriority may return -1 as a real nice value, so only errno tells a failure, and it has to
    // be cleared first.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    // Ten steps nicer, capped at 19, the lowest priority: 0 becomes 10, 12 becomes 19. Nothing
    // restores it, since the thread ends with its one thought.
    if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(now + 10, 19));
}

// --- The queue -------------------------------------------------------------------

void MasterResultQueue::push(Item item) {
    {
        // The lock ends with this block, so a waiter woken by the notify does not run straight
        // into a held mutex.
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    ready_.notify_all();
    // The answer is taken in a frame's update: a loop resting while nothing
    // moves comes at once.
    engine::Engine::requestFrame();
}

std::optional<MasterResultQueue::Item> MasterResultQueue::tryPop() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    Item item = std::move(items_.front());
    items_.pop_front();
    return item;
}

// Also returns when a stop is requested, so a return alone does not prove that an item is there.
void MasterResultQueue::waitNonEmpty(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, stop, [this] { return !items_.empty(); });
}

// False means the limit passed with the queue still empty; on true the item stays queued for
// tryPop.
bool MasterResultQueue::waitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, limit, [this] { return !items_.empty(); });
}

void MasterResultQueue::clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

// --- The player ------------------------------------------------------------------

MasterPlayer::MasterPlayer() : search_(std::make_unique<MasterSearch>(18)) {}

// The worker uses search_ and queue_ through bare pointers, so it must be joined before any member
// is destroyed.
MasterPlayer::~MasterPlayer() {
    stopThinking();
}

void MasterPlayer::onEnable() {
    board_ = &matchBoard(*this);
    if (useEndgames) MasterEndgames::shared();  // starts reading or building them
    subscriptions_.add(board_->onPlayerSwitched.subscribe([this](int player) {
        ++switchesHeard_;
        turnHasChanged(player);
    }));
    subscriptions_.add(board_->onGameOver.subscribe([this](int) {
        gameOver_ = true;
        stopThinking();
    }));
    // The thought is stopped first because clear() works on the search the worker is using. A
    // reset also replaces a seed given through setGameSeed.
    subscriptions_.add(board_->onBoardReset.subscribe([this] {
        stopThinking();
        gameOver_ = false;
        search_->clear();
        drawSeed();
    }));
    if (board_->currentPlayer == IAColor) {
        // The turn was handed over before this character listened.
        engine::Engine::instance().tasks().start(
            delayedStart(engine::Ref<MasterPlayer>(this), switchesHeard_));
    }
}

// Starts the opening turn if its switch event was missed. The player may be gone or disabled after
// the wait, hence the checks on self. A changed switch count means an event did arrive and
// turnHasChanged already dealt with it; starting again would throw that thought away.
engine::Task MasterPlayer::delayedStart(engine::Ref<MasterPlayer> self, uint64_t switchesHeard) {
    co_await engine::seconds(kForcedStartDelay);
    MasterPlayer* p = self.get();
    if (!p || !p->isActiveAndEnabled() || p->switchesHeard_ != switchesHeard) co_return;
    if (!p->board_ || p->board_->currentPlayer != p->IAColor || p->board_->moveCount != 0)
        co_return;
    p->turnHasChanged(p->IAColor);
}

void MasterPlayer::start() {
    matchBoard(*this).nonHumanPlayer = IAColor;
    if (!seeded_) drawSeed();
}

void MasterPlayer::drawSeed() {
    // Drawn on the main thread from the shared generator, so a seeded run
    // plays the same games.
    engine::Random& random = engine::Random::global();
    // Joins two draws, one moved up 30 bits and the other filling the low bits: draws of 1 and 5
    // give 1073741824 + 5 = 1073741829.
    seed_ = static_cast<uint64_t>(random.range(0, 1 << 30)) << 30 |
            static_cast<uint64_t>(random.range(0, 1 << 30));
    seeded_ = true;
    onGameSeed(seed_);
}

void MasterPlayer::setGameSeed(uint64_t seed) {
    seed_ = seed;
    seeded_ = true;
    onGameSeed(seed_);
}

// Unsubscribes first, so that no board event can start a new thought while the old one is being
// stopped.
void MasterPlayer::onDisable() {
    subscriptions_.clear();
    stopThinking();
    stopAllTasks();
}

void MasterPlayer::onDestroy() {
    stopThinking();
}

// The counter moves on for either colour, so a task still playing turn 7 gives up after its pause
// once turn_ is 8.
void MasterPlayer::turnHasChanged(int player) {
    stopThinking();
    ++turn_;
    if (player != IAColor || !board_ || gameOver_) return;
    engine::Log::info(std::string(kName) + " thinking");
    startThinking();
}

// Expects no worker to be running, as turnHasChanged ensures, because the search's fields are
// written here without a lock.
void MasterPlayer::startThinking() {
    const MasterPosition position = masterPositionOf(*board_);
    const MasterLevel level = masterLevel(strength);
    MasterLimits limits;
    limits.nodes = nodesOverride > 0 ? nodesOverride : level.nodes;
    limits.time = timeCap;
    limits.margin = level.margin;
    search_->weights = weights;
    // Must follow the copy of weights, which would otherwise overwrite the level's noise.
    search_->weights.noise = level.noise;
    search_->style = style;
    search_->seed = seed_;
    // Asked again for each thought, since the answer can go from null to the 4-pawn tables and
    // later to the 5-pawn ones.
    search_->endgames = useEndgames ? MasterEndgames::shared() : nullptr;
    thinking_ = true;
    const uint64_t turn = turn_;
    MasterSearch* search = search_.get();
    MasterResultQueue* queue = &queue_;
    worker_ = std::jthread([search, queue, position, limits, turn](std::stop_token stop) {
        lowerThinkingPriority();
        queue->push({turn, search->search(position, limits, stop)});
    });
}

// Blocks until the search has returned. The queue is emptied only after the join, because a
// stopped search still pushes its result.
void MasterPlayer::stopThinking() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    queue_.clear();
    thinking_ = false;
}

void MasterPlayer::waitForThought() {
    // With no thought under way nothing would be pushed, and the wait would not end.
    if (thinking_) queue_.waitNonEmpty();
}

void MasterPlayer::update() {
    while (auto item = queue_.tryPop()) {
        // Pushing is the worker's last act, so this join is short.
        if (worker_.joinable()) worker_.join();
        thinking_ = false;
        if (item->turn != turn_ || gameOver_ || !board_ || board_->currentPlayer != IAColor)
            continue;
        startTask(play(std::move(item->result), item->turn));
    }
}

// The result is taken by value so that it lives in the task across its pauses. After each pause
// the turn is checked again, as the game may have ended or moved on meanwhile.
engine::Task MasterPlayer::play(MasterResult result, uint64_t turn) {
    Board& game = *board_;
    // Swaps the two colours: ~1 & 3 is 2, and ~2 & 3 is 1.
    const int opponent = ~IAColor & 3;
    if (result.steps.empty()) {
        engine::Log::info(std::string(kName) + " has no move");
        co_await engine::seconds(forfeitPause);
        if (gameOver_ || turn != turn_) co_return;
        game.endGame(opponent);
        co_return;
    }
    std::string line = std::string(kName) + " plays";
    for (const MasterStep& s : result.steps)
        line += " (" + std::to_string(s.col) + ";" + std::to_string(s.row) + ";" +
                std::to_string(s.direction) + ")";
    line += " : " + std::to_string(result.score) + ", depth " + std::to_string(result.depth) +
            ", " + std::to_string(result.nodes) + " nodes";
    engine::Log::info(line);
    onTurnChosen(result);
    for (const MasterStep& s : result.steps) {
        co_await engine::seconds(stepPause);
        if (gameOver_ || turn != turn_) co_return;
        if (game.move(s.col, s.row, s.direction) != 0)
            engine::Log::error(std::string(kName) + ": the board refused a step of its turn");
    }
    co_await engine::seconds(switchPause);
    if (gameOver_ || turn != turn_) co_return;
    game.switchPlayer(opponent);
}

// --- The character and its waking -----------------------------------------------------

namespace MasterCharacter {

engine::GameObject& add(engine::GameObject& parent, MasterStrength strength) {
    engine::GameObject& o = engine::GameObject::create(std::string(MasterPlayer::kName), &parent);
    // Stays inactive until MasterManager::start has given it a colour and a strength.
    o.setActive(false);
    o.addComponent<MasterPlayer>().strength = strength;
    return o;
}

}  // namespace MasterCharacter

void MasterManager::start() {
    const Match* match = findMatch();
    if (!match || match->online()) return;  // the computer never plays online
    for (const uint8_t colour : {uint8_t(1), uint8_t(2)}) {
        const Seat& seat = match->seat(colour);
        const std::string& name = seat.name();
        if (seat.kind() != SeatKind::Computer || name != MasterPlayer::kName) continue;
        const std::vector<engine::GameObject*> children = gameObject().children();
        for (engine::GameObject* child : children) {
            if (child->name() != name) continue;
            MasterPlayer* player = child->getComponent<MasterPlayer>();
            if (!player) {
                engine::Log::warning("No MasterPlayer on " + child->name());
                continue;
            }
            // Colour and strength are set before activation, because onEnable compares IAColor
            // with the board's current player.
            player->IAColor = colour;
            player->strength = storedMasterStrength();
            engine::Log::info(std::string(MasterPlayer::kName) + " wakes for " +
                              (colour == 1 ? "white" : "black") + ", " +
                              masterStrengthName(player->strength));
            child->setActive(true);
        }
    }
}
