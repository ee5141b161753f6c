/*
 * Exercises, on a clock moved by hand, which computer characters wake, when they start or stop
 * searching, and when a referee announces a winner. The waking cases go from stored names through
 * AIManager to the active flag and colour of its children. The turn tests activate an IAPlayer
 * themselves and drive it through the shared Board4, counting chosen paths and comparing boards.
 * Order matters there: a character active before startTurn hears the switch, while one activated
 * afterwards has missed it and depends on its delayed start. The referee tests record each
 * announcement with its game time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "ai/IAReferee.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "tests/ai/AiFixtures.h"
#include "tests/ai/AiHarness.h"
#include "tests/rules/match/StoredMatch.h"

namespace {

const char* const kCharacters[] = {"CareFree(AI)", "Glutton(AI)", "Traveller(AI)", "Conqueror(AI)",
                                   "Mixed(AI)"};

class TurnDriver : public AiEngineTest {
protected:
    engine::LogCapture log;
    // Initialised before the constructor body runs, which hands this path to Settings, so stored
    // names go to a temporary file instead of the player's own settings.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quillon-ai-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");

    TurnDriver() { engine::Settings::useFile(file); }
    // Removing a file that was never written is no error, so tests that store nothing can share
    // this destructor.
    ~TurnDriver() override { std::filesystem::remove(file); }

    engine::Settings& settings() { return engine::Settings::instance(); }

    // The manager's object with one inactive child per character.
    engine::GameObject& manager() {
        // The children are added before the AIManager component, so they are all there when it
        // looks for them. They start inactive with colour 0, which makes any later activation or
        // colour the manager's doing.
        engine::GameObject& m = engine::GameObject::create("AIManager");
        for (const char* name : kCharacters) character<RandomIAPolitic>(name, 0, &m);
        addStoredMatch(m);
        m.addComponent<AIManager>();
        return m;
    }
    // Neither pointer is checked, so `name` has to be one of kCharacters and `m` has to come from
    // manager().
    static IAPlayer& playerOf(engine::GameObject& m, const char* name) {
        return *m.findChild(name)->getComponent<IAPlayer>();
    }
};

// One set of stored settings and its expected result. A null name means the key is not written at
// all, and a character absent from `woken` must stay inactive. Colour 1 is white and 2 is black.
struct WakeCase {
    const char* name;
    const char* white;
    const char* black;
    int online;
    std::vector<std::pair<const char*, int>> woken;  // character, colour
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class WakeFromStoredNames : public TurnDriver, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakeFromStoredNames, WakesExactlyTheNamedCharacters) {
    const WakeCase& c = GetParam();
    if (c.white) settings().setString("nameJWhite", c.white);
    if (c.black) settings().setString("nameJBlack", c.black);
    settings().setInt("isOnline", c.online);
    engine::GameObject& m = manager();
    // The settings are stored before the manager exists, and this one frame is all it gets to read
    // them and wake its children.
    engine.runFrame(0.02);
    for (const char* name : kCharacters) {
        // 0 stands for "stays asleep", which works because the real colours are 1 and 2.
        int wanted = 0;
        for (auto [n, colour] : c.woken)
            if (std::string(n) == name) wanted = colour;
        engine::GameObject& child = *m.findChild(name);
        EXPECT_EQ(child.activeSelf(), wanted != 0) << name;
        if (wanted) {
            EXPECT_EQ(playerOf(m, name).IAColor, wanted) << name;
        }
    }
    // With exactly one computer the board must know its colour. Cases with two computers or none
    // make no claim about nonHumanPlayer.
    if (c.woken.size() == 1) {
        EXPECT_EQ(game.nonHumanPlayer, c.woken[0].second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, WakeFromStoredNames,
    ::testing::Values(
        WakeCase{"HumanAgainstGlutton", "Alice", "Glutton(AI)", 0, {{"Glutton(AI)", 2}}},
        WakeCase{"BothComputers",
                 "Mixed(AI)",
                 "CareFree(AI)",
                 0,
                 {{"Mixed(AI)", 1}, {"CareFree(AI)", 2}}},
        WakeCase{"SameCharacterTwicePlaysBlack",
                 "Traveller(AI)",
                 "Traveller(AI)",
                 0,
                 {{"Traveller(AI)", 2}}},
        WakeCase{"Online", "Mixed(AI)", "Glutton(AI)", 1, {}},
        WakeCase{"NothingStored", nullptr, nullptr, 0, {}},
        WakeCase{"NamesMustMatchExactly", "glutton(ai)", "Glutton(AI) ", 0, {}},
        WakeCase{"AiMarkButNoSuchCharacter", "Robot(AI)", "Bob", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnDriver, TurnOfTheOtherPlayerEmptiesTheListAndStartsNoSearch) {
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 2);
    ia.gameObject().setActive(true);
    // A dummy path, put there so that the emptying of the list can be seen.
    ia.myBigList.push_back({makeStep(0, 0, 1)});
    int chosen = 0;
    auto sub = ia.onPathChosen.subscribe([&](const Path&, float) { ++chosen; });
    startTurn(Board::INITIAL_POSITION, 1);
    EXPECT_TRUE(ia.myBigList.empty()) << "every turn change empties the list";
    EXPECT_EQ(ia.runningTaskCount(), 0u);
    const CellGrid before = game.getBoard();
    advance(10.0);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(game.getBoard(), before);
    EXPECT_EQ(game.currentPlayer, 1);
}

// The character is activated after the switch to its colour, so no turn event reaches it. The
// checks at 1.9 s and 2.1 s bracket the two-second delay, and the last 10 s leave room for the
// search, the move and the pass.
TEST_F(TurnDriver, ACharacterWokenDuringItsTurnStartsTwoSecondsLater) {
    startTurn(Board::INITIAL_POSITION, 2);
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 2);
    int chosen = 0, passed = 0;
    auto s1 = ia.onPathChosen.subscribe([&](const Path&, float) { ++chosen; });
    auto s2 = game.onPlayerSwitched.subscribe([&](int p) { passed += p == 1; });
    ia.gameObject().setActive(true);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "bound to Board4.onPlayerSwitched"));
    advance(1.9);
    EXPECT_TRUE(ia.myBigList.empty());
    EXPECT_EQ(ia.runningTaskCount(), 0u) << "no search before the delay";
    advance(0.2);
    EXPECT_FALSE(ia.myBigList.empty());
    EXPECT_GT(ia.runningTaskCount(), 0u);
    advance(10.0);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(passed, 1) << "it played its turn and passed";
}

// The board outlives the game scene: the last game may have ended while the
// computer's colour was to move (a give-up or a forfeit during its turn). A
// character woken before the next game's starter has run sees that stale turn;
// the new game's first turn then reaches it as usual, and the delayed start
// must not search a second time, nor search (and forfeit) in a turn of the
// other colour.
class StaleTurnAtWaking : public TurnDriver, public ::testing::WithParamInterface<int> {};

TEST_P(StaleTurnAtWaking, OnlyTheNewGamesTurnsStartASearch) {
    const int firstPlayer = GetParam();
    startTurn(Board::INITIAL_POSITION, 2);  // where the last game stopped
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 2);
    ia.gameObject().setActive(true);
    int chosen = 0, gameOver = 0;
    auto s1 = ia.onPathChosen.subscribe([&](const Path&, float) { ++chosen; });
    auto s2 = game.onGameOver.subscribe([&](int) { ++gameOver; });
    // The game starter: reset, then the first turn.
    game.reset();
    game.switchPlayer(firstPlayer);
    advance(12.0);

    // A second search in the computer's turn would choose a second time; a
    // search in the person's turn finds nothing and forfeits.
    EXPECT_EQ(chosen, firstPlayer == 2 ? 1 : 0);
    EXPECT_EQ(gameOver, 0) << "no forfeit of a turn it never had";
    // Holds for both parameters: either the person's first turn still stands, or the computer has
    // played its turn and passed.
    EXPECT_EQ(game.currentPlayer, 1);
}

INSTANTIATE_TEST_SUITE_P(FirstPlayer, StaleTurnAtWaking, ::testing::Values(1, 2),
                         [](const auto& info) {
                             return info.param == 1 ? std::string("PersonFirst")
                                                    : std::string("ComputerFirst");
                         });

TEST_F(TurnDriver, DisablingStopsTheSearchAndThePlay) {
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 1);
    ia.gameObject().setActive(true);
    startTurn(Board::INITIAL_POSITION, 1);
    ASSERT_GT(ia.runningTaskCount(), 0u);
    // Long enough for the search to be under way, but short of 0.5 s, when the execution task
    // first polls for its end, so no pawn has moved yet.
    advance(0.3);
    ia.gameObject().setActive(false);
    // Read before another frame runs, so the stop has to take effect within setActive(false)
    // itself.
    EXPECT_EQ(ia.runningTaskCount(), 0u);
    EXPECT_EQ(ia.runningExplorator, 0);
    const CellGrid before = game.getBoard();
    advance(10.0);
    EXPECT_EQ(game.getBoard(), before);
    EXPECT_EQ(game.currentPlayer, 1);
    // No longer listening: a new turn of its colour starts nothing.
    int chosen = 0;
    auto sub = ia.onPathChosen.subscribe([&](const Path&, float) { ++chosen; });
    ia.myBigList = {{makeStep(0, 0, 1)}};
    startTurn(Board::INITIAL_POSITION, 1);
    const CellGrid opening = game.getBoard();
    EXPECT_EQ(ia.myBigList.size(), 1u) << "a turn change heard would have emptied it";
    EXPECT_EQ(ia.runningTaskCount(), 0u);
    advance(10.0);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(game.getBoard(), opening);
    EXPECT_EQ(game.currentPlayer, 1);
}

TEST_F(TurnDriver, AVirtualCharacterNeverListens) {
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 1);
    // Set while the object is still inactive, because activation is the point where the character
    // would begin to listen. The turn below is of its own colour, so a listening character would
    // start searching at once.
    ia.isVirtual = true;
    ia.gameObject().setActive(true);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "IA player enabled"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "this AI is virtual"));
    int chosen = 0;
    auto sub = ia.onPathChosen.subscribe([&](const Path&, float) { ++chosen; });
    startTurn(Board::INITIAL_POSITION, 1);
    const CellGrid before = game.getBoard();
    advance(5.0);
    EXPECT_EQ(ia.runningTaskCount(), 0u);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(game.getBoard(), before);
    EXPECT_EQ(game.currentPlayer, 1);
}

// Collects each announcement as a pair of game time and winner. `over` is declared before `sub`,
// so the vector exists before the callback that fills it is subscribed.
class Referee : public AiEngineTest {
protected:
    std::vector<std::pair<double, int>> over;
    engine::Subscription sub =
        game.onGameOver.subscribe([this](int w) { over.emplace_back(engine.time().time(), w); });
    IAReferee& referee = engine::GameObject::create("Referee").addComponent<IAReferee>();
};

TEST_F(Referee, AnnouncesTheWinnerAfterEveryUpdateThatLeavesOneColourEmpty) {
    game.board = drawn({"W........", ".........", ".........", ".........", "........W"});
    const double t0 = now();
    game.updateBoard();
    EXPECT_EQ(referee.whiteNumber, 2);
    EXPECT_EQ(referee.blackNumber, 0);
    // 74 frames of 0.02 s stay short of the 1.5 s delay, and the two frames after them reach 1.52
    // s.
    advance(1.48);
    EXPECT_TRUE(over.empty());
    advance(0.04);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].second, 1);
    // An announcement can only fall on a frame, so it may come up to one 0.02 s step late.
    EXPECT_NEAR(over[0].first - t0, 1.5, 0.021);
    game.updateBoard();
    advance(2.0);
    ASSERT_EQ(over.size(), 2u) << "announced again after the next update";

    game.board = drawn({".........", ".........", "....B....", ".........", "........."});
    game.updateBoard();
    advance(2.0);
    ASSERT_EQ(over.size(), 3u);
    EXPECT_EQ(over[2].second, 2);

    game.board = CellGrid{};
    game.updateBoard();
    advance(2.0);
    EXPECT_EQ(over.size(), 3u) << "an empty board announces nothing";
}

TEST_F(Referee, TimesOutAComputerTurnOnceAndNeverAHumanOne) {
    game.nonHumanPlayer = 2;
    startTurn(Board::INITIAL_POSITION, 1);  // the person's turn: not timed
    advance(100.0);
    EXPECT_TRUE(over.empty());

    game.board[0][0] = 0;  // any move
    // The board refuses to switch after a turn without a move, so the count is set by hand along
    // with the changed cell.
    game.moveCount = 1;
    const double t0 = now();
    game.switchPlayer(2);
    EXPECT_EQ(referee.turn, 2);
    EXPECT_NEAR(referee.IATime, t0, 1e-3);
    advance(89.9);
    EXPECT_TRUE(over.empty());
    advance(0.2);
    ASSERT_EQ(over.size(), 1u);
    // The computer, colour 2, ran out of time, so the win goes to the other colour.
    EXPECT_EQ(over[0].second, 1);
    EXPECT_GT(over[0].first - t0, 90.0);
    EXPECT_LE(over[0].first - t0, 90.0 + 0.041);
    advance(60.0);
    EXPECT_EQ(over.size(), 1u) << "announced once";
}

TEST_F(Referee, StandsStillWhileTheGameIsPaused) {
    game.nonHumanPlayer = 2;
    referee.IAMaxTime = 10.f;
    startTurn(Board::INITIAL_POSITION, 2);
    advance(9.0);
    engine.time().setTimeScale(0);
    // Frames are run directly because advance() waits for game time to pass, and at time scale 0
    // it would loop forever.
    for (int i = 0; i < 2000; ++i) engine.runFrame(0.02);  // 40 s of real time
    EXPECT_TRUE(over.empty());
    // A board update while paused: its win check waits too.
    game.board = drawn({"W........", ".........", ".........", ".........", "........."});
    game.updateBoard();
    for (int i = 0; i < 200; ++i) engine.runFrame(0.02);
    EXPECT_TRUE(over.empty());
    engine.time().setTimeScale(1);
    // The pause came 9 s into the turn, so this reaches 10.2 s: past the 10 s limit, but before
    // the win check due at 9 + 1.5 = 10.5 s. The next 0.5 s reaches 10.7 s and lets that check
    // fire as well.
    advance(1.2);
    ASSERT_EQ(over.size(), 1u) << "the time-out, 10 s of game time into the turn";
    EXPECT_EQ(over[0].second, 1);
    advance(0.5);
    EXPECT_EQ(over.size(), 2u) << "then the win check, 1.5 s of game time after its update";
}

}  // namespace
