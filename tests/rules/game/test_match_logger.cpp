/*
 * Plays real moves on the fixture's board and checks what an attached MatchLogger makes of them:
 * the code of the opening, the count of removed pawns, the logged lines and the move history. The
 * fixture adds the logger, stores both player names and runs one frame; the tests then drive the
 * board through switchPlayer, move and chooseCapture and read the logger's fields. A table plays
 * ten openings, and single tests cover the vela rule, a reset, the end of a game and a disabled
 * logger.
 */
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "rules/MatchLogger.h"
#include "tests/rules/game/GameFixture.h"

namespace {

class MatchLoggerTest : public GameFixture {
protected:
    MatchLogger& logger = engine::GameObject::create("Stats").addComponent<MatchLogger>();

    MatchLoggerTest() {
        // The names go in before the first frame, because a later test expects the pair "Ana-Bo"
        // without a reset of its own.
        settings().setString("nameJWhite", "Ana");
        settings().setString("nameJBlack", "Bo");
        frame();
    }
};

struct OpeningCase {
    const char* name;
    int player;
    int fromCol, fromRow;                       // the move to the centre (4, 2)
    std::optional<std::pair<int, int>> choice;  // the capture chosen, when the move offers two
    // When a line of pawns falls, this is its far end: (3, 3) to (4, 2) takes (5, 1) and (6, 0),
    // and (6, 0) is the one logged.
    int firstCol, firstRow;                     // the first pawn removed
    int removed;
    int32_t code;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class Openings : public MatchLoggerTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Openings, TheFirstCaptureOfTheRealMoveNamesTheOpening) {
    const OpeningCase& c = GetParam();
    logger.openingMove = -1;  // no code the component would keep by chance
    game.switchPlayer(c.player);
    ASSERT_EQ(game.move(c.fromCol, c.fromRow, 4, 2), 0);
    // From (5, 2) white can approach (3, 2) or withdraw from (6, 2), so the move alone does not
    // settle the opening. The same step gives KOBAKA_WHITE or FOHY_WHITE depending on the pawn
    // chosen here.
    if (c.choice) {
        ASSERT_EQ(game.chooseCapture(c.choice->first, c.choice->second), 0);
    }

    EXPECT_EQ(logger.openingMove, c.code);
    EXPECT_EQ(logger.takenPawns, c.removed);
    // One line is expected even when two pawns fall, so the logger must react to the first removal
    // only.
    EXPECT_EQ(linesStartingWith("opening ("), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "opening (" + std::to_string(c.firstCol) +
                                                         "-" + std::to_string(c.firstRow) +
                                                         ") : " + std::to_string(c.code)));
}

// Black's rows mirror white's: (3, 3) taking (6, 0) becomes (3, 1) taking (6, 4), and along the
// middle row the columns swap sides.
INSTANTIATE_TEST_SUITE_P(
    AllTenFirstCaptures, Openings,
    ::testing::Values(
        OpeningCase{"KobakaWhite", 1, 5, 2, std::pair{6, 2}, 6, 2, 1, MatchLogger::KOBAKA_WHITE},
        OpeningCase{"LehavananaWhite", 1, 3, 3, {}, 6, 0, 2, MatchLogger::LEHAVANANA_WHITE},
        OpeningCase{"VakilohaWhite", 1, 4, 3, {}, 4, 0, 2, MatchLogger::VAKILOHA_WHITE},
        OpeningCase{"LehaviaWhite", 1, 5, 3, {}, 2, 0, 2, MatchLogger::LEHAVIA_WHITE},
        OpeningCase{"FohyWhite", 1, 5, 2, std::pair{3, 2}, 3, 2, 1, MatchLogger::FOHY_WHITE},
        OpeningCase{"KobakaBlack", 2, 3, 2, std::pair{2, 2}, 2, 2, 1, MatchLogger::KOBAKA_BLACK},
        OpeningCase{"LehavananaBlack", 2, 3, 1, {}, 6, 4, 2, MatchLogger::LEHAVANANA_BLACK},
        OpeningCase{"VakilohaBlack", 2, 4, 1, {}, 4, 4, 2, MatchLogger::VAKILOHA_BLACK},
        OpeningCase{"LehaviaBlack", 2, 5, 1, {}, 2, 4, 2, MatchLogger::LEHAVIA_BLACK},
        OpeningCase{"FohyBlack", 2, 3, 2, std::pair{5, 2}, 5, 2, 1, MatchLogger::FOHY_BLACK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchLoggerTest, UnderTheVelaRuleEveryOpeningIsVela) {
    game.velaMasterPlayer = Board::PAWN_IS_WHITE;  // white is master, so black opens
    game.switchPlayer(2);
    // Without a vela master this same move is VAKILOHA_BLACK in the table above, so the test shows
    // that the vela rule takes precedence over the pawn taken.
    ASSERT_EQ(game.move(4, 1, 4, 2), 0);
    EXPECT_EQ(logger.openingMove, MatchLogger::VELA);
    EXPECT_TRUE(log.contains("opening (4-4) : 10"));
}

TEST_F(MatchLoggerTest, OnlyTheFirstPawnOfAGameIsLoggedAndAResetStartsANewGame) {
    game.switchPlayer(1);
    ASSERT_EQ(game.move(4, 3, 4, 2), 0);  // takes (4, 0) and (4, 1)
    game.switchPlayer();
    ASSERT_EQ(game.move(3, 1, 4, 0), 0);  // withdraws from (2, 2): (2, 2), (1, 3), (0, 4)
    // The count runs on over both turns, 2 + 3, while the opening line stays at one.
    EXPECT_EQ(logger.takenPawns, 5);
    EXPECT_EQ(linesStartingWith("opening ("), 1);

    game.reset();
    EXPECT_EQ(logger.takenPawns, 0);
    game.switchPlayer(2);
    ASSERT_EQ(game.move(5, 1, 4, 2), 0);
    // The log is not cleared by the reset, so the new game's line adds to the old one: 1 + 1.
    EXPECT_EQ(linesStartingWith("opening ("), 2);
    EXPECT_EQ(logger.openingMove, MatchLogger::LEHAVIA_BLACK);
}

TEST_F(MatchLoggerTest, GameOverReportsThePairReadAtTheLastReset) {
    game.endGame(1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "match begin : Ana-Bo"));
    // Changing the setting alone is not enough: the reset that follows makes the logger pick up
    // the new name.
    settings().setString("nameJBlack", "Glutton(AI)");
    game.reset();
    game.endGame(3);
    EXPECT_TRUE(log.contains("match begin : Ana-Glutton(AI)"));
}

TEST_F(MatchLoggerTest, ADisabledLoggerHearsNothing) {
    logger.setEnabled(false);
    game.switchPlayer(1);
    // The board still accepts the move and takes pawns. Only the logger's own state and log lines
    // must stay untouched.
    ASSERT_EQ(game.move(4, 3, 4, 2), 0);
    game.endGame(1);
    EXPECT_EQ(logger.takenPawns, 0);
    EXPECT_EQ(linesStartingWith("opening ("), 0);
    EXPECT_EQ(linesStartingWith("match begin"), 0);
    EXPECT_TRUE(logger.moveHistory().empty());
}

TEST_F(MatchLoggerTest, MoveHistoryFollowsTheGameAndStartsOverAtReset) {
    game.switchPlayer(1);
    ASSERT_EQ(game.move(4, 3, 4, 2), 0);
    // A fatal check, since the lines below index the first entry.
    ASSERT_EQ(logger.moveHistory().size(), 1u);
    EXPECT_EQ(logger.moveHistory()[0].col, 4);
    EXPECT_EQ(logger.moveHistory()[0].row, 3);
    // The entry holds the square the pawn left, with the step north, towards row 0, stored as 90
    // degrees. The count is 1 although this move takes two pawns.
    EXPECT_EQ(logger.moveHistory()[0].angle, 90.0f);
    EXPECT_EQ(logger.moveHistory()[0].count, 1);
    game.reset();
    EXPECT_TRUE(logger.moveHistory().empty());
}

}  // namespace
