// A person's turn that cannot go on ends by itself after a short pause of
// game time, through the component the game scene uses.
#include "rules/AutoEndTurn.h"
#include "rules/TakeBack.h"
#include "tests/rules/game/GameFixture.h"

namespace {

// White (0, 2) captures three times in a row: east, north, east.
constexpr std::array<const char*, 5> kChain = {
    ".b......b", "...b.....", "w.b......", ".........", "........w",
};
// White (4, 2) moving east can take (6, 2) by approach or (3, 2) by withdrawal.
constexpr std::array<const char*, 5> kChoice = {
    "b........", ".........", "...bw.b..", ".........", "........w",
};
// Nothing to capture anywhere.
constexpr std::array<const char*, 5> kQuiet = {
    "b........", ".........", "....w....", ".........", ".........",
};

}  // namespace

class AutoEndTurnTest : public GameFixture {
protected:
    engine::GameObject& rules = engine::GameObject::create("Rules");
    AutoEndTurn& ender = rules.addComponent<AutoEndTurn>();
    int switches = 0;
    engine::Subscription counted = game.onPlayerSwitched.subscribe([this](int) { ++switches; });

    AutoEndTurnTest() { frame(); }

    // Frames of 0.02 s until `seconds` of game time have passed.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) frame();
    }
};

TEST_F(AutoEndTurnTest, WhetherTheTurnCanGoOnIsWhatTheBoardWouldAccept) {
    struct Case {
        const char* what;
        std::array<const char*, 5> rows;
        std::vector<std::array<int, 4>> steps;  // moves; a choice is {col, row, -1, -1}
        uint32_t vela;
        bool goesOn;
    } cases[] = {
        {"no move yet", kQuiet, {}, 0, true},
        {"a move without capture", kQuiet, {{4, 2, 5, 2}}, 0, false},
        {"a capture with another to follow", kChain, {{0, 2, 1, 2}}, 0, true},
        {"the chain's second capture", kChain, {{0, 2, 1, 2}, {1, 2, 1, 1}}, 0, true},
        {"the chain's end", kChain, {{0, 2, 1, 2}, {1, 2, 1, 1}, {1, 1, 2, 1}}, 0, false},
        {"the vela master after its one move", kChain, {{0, 2, 1, 2}}, 1, false},
        {"a pending choice", kChoice, {{4, 2, 5, 2}}, 0, true},
        {"the choice made, nothing left to take",
         kChoice,
         {{4, 2, 5, 2}, {6, 2, -1, -1}},
         0,
         false},
    };
    for (const Case& c : cases) {
        startTurn(c.rows, 1);
        game.velaMasterPlayer = c.vela;
        for (const auto& s : c.steps) {
            const int result =
                s[2] < 0 ? game.chooseCapture(s[0], s[1]) : game.move(s[0], s[1], s[2], s[3]);
            ASSERT_EQ(result, 0) << c.what;
        }
        EXPECT_EQ(AutoEndTurn::turnCanGoOn(game), c.goesOn) << c.what;
        game.velaMasterPlayer = 0;
    }
}

TEST_F(AutoEndTurnTest, AMoveThatEndsThePossibilitiesEndsTheTurnAfterThePause) {
    startTurn(kQuiet, 1);
    switches = 0;
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    EXPECT_TRUE(ender.pending());
    run(AutoEndTurn::kPause - 0.04);
    EXPECT_EQ(game.currentPlayer, 1) << "the player still sees the result";
    run(0.06);
    EXPECT_EQ(game.currentPlayer, 2);
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(ender.pending());
    EXPECT_EQ(linesStartingWith("turn ended by itself"), 1);
    run(2.0);
    EXPECT_EQ(game.currentPlayer, 2) << "black's turn is not ended for it: nothing was moved";
}

TEST_F(AutoEndTurnTest, NoEndWhereTheTurnIsNotAPersonsOnThisDeviceOrTheOptionIsOff) {
    struct Case {
        const char* what;
        const char* setting;  // "autoEndTurn"; null: never stored
        int nonHuman;
        const char* whiteName;
        int expectedPlayer;
    } cases[] = {
        {"never stored: on", nullptr, 0, "Rova", 2},
        {"stored on", "1", 0, "Rova", 2},
        {"stored off", "0", 0, "Rova", 1},
        {"the computer's colour", nullptr, 1, "Rova", 1},
        {"a computer character by its name", nullptr, 0, "Glutton(AI)", 1},
        {"the person against the computer", nullptr, 2, "Rova", 2},
    };
    for (const Case& c : cases) {
        settings().deleteAll();
        if (c.setting) settings().setInt(AutoEndTurn::kSettingKey, c.setting[0] - '0');
        settings().setString("nameJWhite", c.whiteName);
        makeMatch();
        game.nonHumanPlayer = c.nonHuman;
        startTurn(kQuiet, 1);
        ASSERT_EQ(game.move(4, 2, 5, 2), 0) << c.what;
        run(1.0);
        EXPECT_EQ(game.currentPlayer, c.expectedPlayer) << c.what;
    }
    game.nonHumanPlayer = 0;
}

TEST_F(AutoEndTurnTest, AChainThatCanGoOnWaitsForThePlayer) {
    startTurn(kChain, 1);
    ASSERT_EQ(game.move(0, 2, 1, 2), 0);
    run(2.0);
    EXPECT_EQ(game.currentPlayer, 1) << "a further capture is there";
    ASSERT_EQ(game.move(1, 2, 1, 1), 0);
    run(2.0);
    EXPECT_EQ(game.currentPlayer, 1);
    ASSERT_EQ(game.move(1, 1, 2, 1), 0);
    run(AutoEndTurn::kPause + 0.02);
    EXPECT_EQ(game.currentPlayer, 2) << "the chain's end";
}

TEST_F(AutoEndTurnTest, APendingChoiceHoldsTheEndUntilItIsMadeThenThePauseStartsAgain) {
    startTurn(kChoice, 1);
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    run(1.0);
    EXPECT_EQ(game.currentPlayer, 1) << "the choice is the player's";
    ASSERT_EQ(game.chooseCapture(6, 2), 0);
    run(AutoEndTurn::kPause - 0.04);
    EXPECT_EQ(game.currentPlayer, 1) << "the pause counts from the choice";
    run(0.06);
    EXPECT_EQ(game.currentPlayer, 2);
}

TEST_F(AutoEndTurnTest, ThePauseMenuHoldsTheEndAndAnEndedOrRestoredTurnDropsIt) {
    // Game time stopped (the pause menu, a dialog): the end waits with it.
    startTurn(kQuiet, 1);
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    engine.time().setTimeScale(0);
    run(2.0);
    EXPECT_EQ(game.currentPlayer, 1);
    engine.time().setTimeScale(1);
    run(AutoEndTurn::kPause + 0.02);
    EXPECT_EQ(game.currentPlayer, 2);

    // Ended by the control during the pause: black's turn stays black's.
    startTurn(kQuiet, 1);
    switches = 0;
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    game.switchPlayer(2);
    run(1.0);
    EXPECT_EQ(game.currentPlayer, 2);
    EXPECT_EQ(switches, 1);

    // The step taken back (the state written back, no event): no end.
    startTurn(kQuiet, 1);
    const BoardState before = game.state();
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    static_cast<BoardState&>(game) = before;
    run(1.0);
    EXPECT_EQ(game.currentPlayer, 1);
    EXPECT_EQ(game.moveCount, 0);

    // The game over during the pause.
    startTurn(kQuiet, 1);
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    game.endGame(1);
    run(1.0);
    EXPECT_EQ(game.currentPlayer, 1) << "nothing switches over a finished game";
}

TEST_F(AutoEndTurnTest, TwoPeopleAtOneDeviceHaveTimeToTakeTheLastStepBack) {
    // With the take-back on the same object: the pause is long where an
    // ended turn can no longer be undone, short where it still can (the turn
    // pair against the computer) or where nothing can be (online).
    TakeBack& takeBack = rules.addComponent<TakeBack>();
    struct Case {
        const char* what;
        int nonHuman;
        int online;
        double pause;
    } cases[] = {
        {"two people", 0, 0, AutoEndTurn::kTakeBackPause},
        {"against the computer", 2, 0, AutoEndTurn::kPause},
        {"online", 0, 1, AutoEndTurn::kPause},
    };
    for (const Case& c : cases) {
        settings().setInt("isOnline", c.online);
        makeMatch();
        game.nonHumanPlayer = c.nonHuman;
        startTurn(kQuiet, 1);
        ASSERT_EQ(game.move(4, 2, 5, 2), 0) << c.what;
        run(c.pause - 0.04);
        EXPECT_EQ(game.currentPlayer, 1) << c.what;
        run(0.06);
        EXPECT_EQ(game.currentPlayer, 2) << c.what;
    }
    settings().setInt("isOnline", 0);
    makeMatch();
    game.nonHumanPlayer = 0;

    // Well after the short pause the step can still be taken back, and the
    // player then goes on with the turn.
    startTurn(kQuiet, 1);
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    run(1.0);
    ASSERT_EQ(game.currentPlayer, 1);
    EXPECT_TRUE(takeBack.takeBackStep());
    run(AutoEndTurn::kTakeBackPause + 0.1);
    EXPECT_EQ(game.currentPlayer, 1) << "the step taken back: nothing to end";
    EXPECT_EQ(game.moveCount, 0);
}
