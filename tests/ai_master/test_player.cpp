// Master(AI) in a running engine: it thinks off the main thread, plays its
// turn on the game board and passes it; its thinking stops when the game
// ends or the component is disabled; it gives up without a move; its
// manager wakes it from the stored names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ai/master/MasterCheck.h"
#include "ai/master/MasterPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "tests/rules/match/StoredMatch.h"

namespace {

class MasterDriver : public ::testing::Test {
protected:
    engine::Engine engine;
    Board4& game = Board4::getInstance();
    engine::LogCapture log;
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quillon-master-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");

    MasterDriver() {
        engine::Settings::useFile(file);
        game.nonHumanPlayer = 0;
        game.velaMasterPlayer = 0;
        game.reset();
    }
    ~MasterDriver() override {
        engine.world().clear();
        game.nonHumanPlayer = 0;
        game.reset();
        std::filesystem::remove(file);
    }

    void advance(double seconds, double step = 0.02) {
        const double end = engine.time().time() + seconds - 1e-9;
        while (engine.time().time() < end) engine.runFrame(step);
    }

    MasterPlayer& master(uint8_t colour, long nodes) {
        engine::GameObject& o =
            MasterCharacter::add(engine::GameObject::create("AI"), MasterStrength::Easy);
        MasterPlayer& m = *o.getComponent<MasterPlayer>();
        m.IAColor = colour;
        m.useEndgames = false;
        m.nodesOverride = nodes;
        o.setActive(true);
        engine.runFrame(0.02);  // start()
        return m;
    }

    // A search that would run for hours unless stopped.
    MasterPlayer& endlessThinker(uint8_t colour) {
        MasterPlayer& m = master(colour, 1L << 50);
        m.timeCap = std::chrono::hours(1);
        return m;
    }
};

TEST_F(MasterDriver, ThinksOffTheMainThreadThenPlaysItsTurnAndPassesIt) {
    MasterPlayer& m = master(1, 3000);
    EXPECT_EQ(game.nonHumanPlayer, 1);
    std::vector<MasterStep> chosen;
    auto sub = m.onTurnChosen.subscribe([&](const MasterResult& r) { chosen = r.steps; });
    game.switchPlayer(1);
    EXPECT_TRUE(m.thinking());
    m.waitForThought();
    EXPECT_EQ(game.moveCount, 0);  // nothing is played from the thinking thread

    engine.runFrame(0.02);  // the answer is taken from the queue
    ASSERT_FALSE(chosen.empty());
    EXPECT_FALSE(m.thinking());
    advance(MasterPlayer::kStepPause * double(chosen.size()) + MasterPlayer::kSwitchPause + 0.1);
    EXPECT_EQ(game.currentPlayer, 2);

    // The board holds what the chosen turn makes of the opening.
    MasterTurnState expected(MasterPosition::opening(1));
    for (const MasterStep& s : chosen) ASSERT_TRUE(expected.play(s));
    ASSERT_TRUE(expected.pass());
    EXPECT_EQ(masterPositionOf(game), expected.position());
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Master(AI) plays"));
}

// A budget of nodes that would last for hours: only the time cap ends the
// thinking. The cap is far below the search's own default time so that a cap
// that no longer reaches the search fails here too; the margin covers a
// loaded machine and the sanitizers.
TEST_F(MasterDriver, TheTimeCapEndsAThoughtTheNodeBudgetWouldNot) {
    using Clock = std::chrono::steady_clock;
    constexpr auto cap = std::chrono::milliseconds(100);
    constexpr auto margin = std::chrono::milliseconds(1400);
    static_assert(cap + margin < MasterLimits{}.time, "the cap must be what stops the search");
    MasterPlayer& m = master(1, 1L << 50);
    m.timeCap = cap;
    MasterResult chosen;
    bool answered = false;
    Clock::time_point answeredAt;
    auto sub = m.onTurnChosen.subscribe([&](const MasterResult& r) {
        chosen = r;
        answered = true;
        answeredAt = Clock::now();
    });
    const Clock::time_point asked = Clock::now();
    game.switchPlayer(1);
    ASSERT_TRUE(m.thinking());
    // Frames of almost no game time until the answer is taken; the bound
    // only a failure reaches, so a search that ignores the cap fails instead
    // of running on.
    while (!answered && Clock::now() < asked + cap + margin + std::chrono::seconds(5)) {
        engine.runFrame(0.001);
        if (answered) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answered) << "still thinking well past the cap";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(answeredAt - asked);
    EXPECT_LT(took, cap + margin) << took.count() << " ms";
    EXPECT_GE(took, cap) << "the node budget was never the limit: nothing should end it sooner";
    EXPECT_FALSE(chosen.stopped);
    EXPECT_LT(chosen.nodes, 1L << 50);
    ASSERT_FALSE(chosen.steps.empty());

    // The turn it chose is a whole legal turn of the opening, played out.
    advance(MasterPlayer::kStepPause * double(chosen.steps.size()) + MasterPlayer::kSwitchPause +
            0.1);
    EXPECT_EQ(game.currentPlayer, 2);
    MasterTurnState expected(MasterPosition::opening(1));
    for (const MasterStep& s : chosen.steps) ASSERT_TRUE(expected.play(s));
    ASSERT_TRUE(expected.pass());
    EXPECT_EQ(masterPositionOf(game), expected.position());
}

TEST_F(MasterDriver, TheOtherColoursTurnStartsNoThinking) {
    MasterPlayer& m = master(2, 3000);
    game.switchPlayer(1);
    EXPECT_FALSE(m.thinking());
    advance(3.0);
    EXPECT_EQ(game.moveCount, 0);
}

TEST_F(MasterDriver, ThinkingStopsWhenTheGameEndsOrTheComponentIsDisabled) {
    for (const char* how : {"game over", "disabled", "destroyed"}) {
        SCOPED_TRACE(how);
        game.reset();
        MasterPlayer& m = endlessThinker(1);
        game.switchPlayer(1);
        ASSERT_TRUE(m.thinking());
        if (std::string(how) == "game over") {
            game.endGame(2);
            EXPECT_FALSE(m.thinking());  // stopped and joined within the call
        } else if (std::string(how) == "disabled") {
            m.setEnabled(false);
            EXPECT_FALSE(m.thinking());
        } else {
            m.gameObject().destroy();
        }
        advance(5.0);
        EXPECT_EQ(game.moveCount, 0);
        EXPECT_EQ(game.currentPlayer, 1);
        engine.world().clear();
    }
}

TEST_F(MasterDriver, ANewTurnDropsTheThinkingOfTheOldOne) {
    // Both colours are this character's: a turn change in the middle of the
    // thinking (an online peer, a give-up) must not let the old answer play.
    MasterPlayer& m = endlessThinker(1);
    game.switchPlayer(1);
    ASSERT_TRUE(m.thinking());
    ASSERT_EQ(game.move(4, 3, Board::DIRECTION_N), 0);  // another source plays white's turn
    game.switchPlayer(2);
    EXPECT_FALSE(m.thinking());
    advance(5.0);
    EXPECT_EQ(game.currentPlayer, 2);
    EXPECT_EQ(game.moveCount, 0);
}

TEST_F(MasterDriver, GivesTheGameUpWithoutAMove) {
    // White's only pawn in the corner, hemmed in by black.
    game.reset();
    CellGrid cells{};
    cells[0][0] = 1;
    cells[0][1] = cells[1][0] = cells[1][1] = 2;
    cells[4][8] = 2;
    game.board = cells;
    game.currentPlayer = 2;
    game.moveCount = 1;
    MasterPlayer& m = master(1, 3000);
    int winner = 0;
    auto sub = game.onGameOver.subscribe([&](int w) { winner = w; });
    game.switchPlayer(1);
    m.waitForThought();
    advance(MasterPlayer::kForfeitPause - 0.5);
    EXPECT_EQ(winner, 0);
    advance(1.0);
    EXPECT_EQ(winner, 2);
}

struct WakeCase {
    const char* white;
    const char* black;
    int online;
    int colour;  // the colour it wakes with, 0 for none
};

TEST_F(MasterDriver, ItsManagerWakesItFromTheStoredNames) {
    const WakeCase cases[] = {
        {"Ann", "Master(AI)", 0, 2}, {"Master(AI)", "Glutton(AI)", 0, 1},
        {"Ann", "Master(AI)", 1, 0}, {"Ann", "Glutton(AI)", 0, 0},
        {"Ann", "master(ai)", 0, 0},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(std::string(c.white) + " / " + c.black + " online " +
                     std::to_string(c.online));
        engine::Settings& s = engine::Settings::instance();
        s.setString("nameJWhite", c.white);
        s.setString("nameJBlack", c.black);
        s.setInt("isOnline", c.online);
        engine::GameObject& managerObject = engine::GameObject::create("MasterManager");
        engine::GameObject& character = MasterCharacter::add(managerObject, MasterStrength::Easy);
        character.getComponent<MasterPlayer>()->useEndgames = false;
        addStoredMatch(managerObject);
        managerObject.addComponent<MasterManager>();
        engine.runFrame(0.02);
        EXPECT_EQ(character.activeSelf(), c.colour != 0);
        if (c.colour) {
            EXPECT_EQ(character.getComponent<MasterPlayer>()->IAColor, c.colour);
        }
        engine.world().clear();
    }
}

// The strength chosen in the set-up reaches the character the manager wakes;
// a missing value is medium, a damaged one too, and that one is logged.
TEST_F(MasterDriver, ItsManagerWakesItAtTheStoredStrength) {
    struct Case {
        const char* stored;  // nullptr: no value
        MasterStrength expected;
        bool warned;
    };
    const Case cases[] = {
        {"easy", MasterStrength::Easy, false},     {"medium", MasterStrength::Medium, false},
        {"strong", MasterStrength::Strong, false}, {nullptr, MasterStrength::Medium, false},
        {"Strong", MasterStrength::Medium, true},  {"", MasterStrength::Medium, true},
        {"hard", MasterStrength::Medium, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        log.clear();
        engine::Settings& s = engine::Settings::instance();
        s.deleteAll();
        s.setString("nameJWhite", "Ann");
        s.setString("nameJBlack", "Master(AI)");
        if (c.stored) s.setString(kMasterStrengthKey, c.stored);
        engine::GameObject& managerObject = engine::GameObject::create("MasterManager");
        // Made at another strength: the stored one must win.
        engine::GameObject& character = MasterCharacter::add(
            managerObject,
            c.expected == MasterStrength::Easy ? MasterStrength::Strong : MasterStrength::Easy);
        character.getComponent<MasterPlayer>()->useEndgames = false;
        addStoredMatch(managerObject);
        managerObject.addComponent<MasterManager>();
        engine.runFrame(0.02);
        ASSERT_TRUE(character.activeSelf());
        EXPECT_EQ(character.getComponent<MasterPlayer>()->strength, c.expected);
        EXPECT_EQ(log.contains(engine::LogLevel::Warning, "stored strength"), c.warned);
        engine.world().clear();
    }
    // A value stored with another type reads as damaged too.
    engine::Settings::instance().setInt(kMasterStrengthKey, 2);
    log.clear();
    EXPECT_EQ(storedMasterStrength(), MasterStrength::Medium);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "stored strength"));
}

}  // namespace

// A thinking thread gives way to the frame's thread, and only itself.
TEST(MasterThinkingPriority, IsLowerOnTheThinkingThreadOnly) {
    const auto niceOf = [] {
        return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    };
    const int main = niceOf();
    int thinking = main;
    std::thread([&] {
        lowerThinkingPriority();
        thinking = niceOf();
    }).join();
    if (main < 19) {
        EXPECT_GT(thinking, main);
    }
    EXPECT_EQ(niceOf(), main);
}

namespace {

// Each game has its own seed: drawn from the shared generator when the
// character starts and at every board reset, given back for a game to
// replay; each change is told to whoever keeps the game file.
TEST_F(MasterDriver, EachGameHasASeedOfItsOwn) {
    engine::Random::global().seed(77);
    MasterPlayer& m = master(2, 500);
    std::vector<uint64_t> told;
    auto sub = m.onGameSeed.subscribe([&](uint64_t s) { told.push_back(s); });
    const uint64_t first = m.gameSeed();
    game.reset();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0], first);
    EXPECT_EQ(m.gameSeed(), told[0]);
    m.setGameSeed(42);
    EXPECT_EQ(m.gameSeed(), 42u);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], 42u);
    // The same shared seed draws the same seeds.
    engine.world().clear();
    engine::Random::global().seed(77);
    MasterPlayer& again = master(2, 500);
    EXPECT_EQ(again.gameSeed(), first);
}

}  // namespace
