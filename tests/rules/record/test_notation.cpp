/*
 * Checks the move notation in both directions: text is parsed into a game record while a board
 * replays each step, and records are written back as text. Small hand-made games pin down point
 * names, capture letters, results and error positions. Random games then go through writing,
 * reading and replaying, with the board compared after every step, and damaged texts check that
 * the parser answers with a game or a located error. The callback given to parseMoveText is the
 * tests' window on the board, as it receives the position after a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rules/record/Notation.h"
#include "tests/rules/record/RandomGame.h"

namespace {

Board openingBoard() {
    Board b;
    b.map = Board::LINK_MAP;
    b.board = Board::INITIAL_POSITION;
    b.updateBoard();
    return b;
}

// The points whose pawn the board no longer has, compared with the opening.
std::set<std::string> removedSince(const Board& b, const std::set<std::string>& moved) {
    std::set<std::string> out;
    // A point counts when it held a pawn at the opening and shows none now. The pawn that moved
    // has also left its point empty, so the caller passes that point in moved to keep it from
    // looking captured. The mask looks at the pawn bits alone, whatever else a cell holds.
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (Board::INITIAL_POSITION[r][c] != 0 && (b.board[r][c] & Board::MASK_PAWN) == 0 &&
                !moved.count(pointName(c, r)))
                out.insert(pointName(c, r));
    return out;
}

TEST(PointNames, ColumnsRunLeftToRightAndRowsUpFromWhitesSide) {
    // Arguments are column, then row index, and the index runs against the row number: index 4 is
    // row 1 and index 0 is row 5, so the number is 5 minus the index.
    EXPECT_EQ(pointName(0, 4), "a1");
    EXPECT_EQ(pointName(8, 4), "i1");
    EXPECT_EQ(pointName(0, 0), "a5");
    EXPECT_EQ(pointName(4, 2), "e3");  // the centre, the only empty point at the start
    // White's two home rows are 1 and 2, black's 4 and 5.
    for (char col = 'a'; col <= 'i'; ++col) {
        for (char row = '1'; row <= '5'; ++row) {
            const std::string name{col, row};
            const auto p = pointOf(name);
            ASSERT_TRUE(p) << name;
            EXPECT_EQ(pointName(p->first, p->second), name);
            // The pair from pointOf is column first, while the board array is indexed row first,
            // so the two halves swap places here.
            const uint32_t pawn = Board::INITIAL_POSITION[p->second][p->first];
            // Row 3 matches neither condition: it holds pawns of both colours and the empty
            // centre, so only its names are checked.
            if (row <= '2') {
                EXPECT_EQ(pawn, Board::PAWN_IS_WHITE) << name;
            }
            if (row >= '4') {
                EXPECT_EQ(pawn, Board::PAWN_IS_BLACK) << name;
            }
        }
    }
    // One name for each way to fail: a column past i, rows 0 and 6, a capital letter, too short,
    // too long, empty, the two characters swapped, and a dash for the row.
    for (const char* bad : {"j1", "a0", "a6", "A1", "a", "a12", "", "1a", "e-"})
        EXPECT_FALSE(pointOf(bad)) << bad;
}

// One first step and what it should do to the opening board. Colours are 1 for white and 2 for
// black; removed lists captured pawns only, not the point the moving pawn left.
struct Opening {
    const char* text;
    int first;    // the colour of the pawn that moves
    int pending;  // 1 when the step leaves its choice open
    std::set<std::string> removed;
};

// The first captures of the game, with the pawns they remove: what A and W
// mean, and which way the rows run, checked against the board itself.
TEST(Notation, TheOpeningCapturesRemoveWhatTheirLettersSay) {
    // A captured line starts next to the pawn's path and runs on until a point without an enemy
    // pawn. For d2-e3A the pawn moves one column right and one row up, so the line goes on to f4
    // and g5, both black. For d3-e3W it starts behind d3: c3 is white and falls, b3 is black and
    // ends it.
    const Opening cases[] = {
        {"1. e2-e3A", 1, 0, {"e4", "e5"}},  // approach: the line beyond the target
        {"1. d2-e3A", 1, 0, {"f4", "g5"}}, {"1. f2-e3A", 1, 0, {"d4", "c5"}},
        {"1. f3-e3A", 1, 0, {"d3"}},  // c3 is white: the line stops there
        {"1. f3-e3W", 1, 0, {"g3"}},  // withdrawal: the line behind the start
        {"1. f3-e3?", 1, 1, {}},           {"1. e4-e3A", 2, 0, {"e2", "e1"}},
        {"1. d3-e3A", 2, 0, {"f3"}},       {"1. d3-e3W", 2, 0, {"c3"}},
    };
    for (const Opening& c : cases) {
        // Filled by the callback. Each text has a single step, so after parsing these hold the
        // state right after that step.
        std::set<std::string> removed;
        bool waiting = false;
        const Parsed<GameRecord> game =
            parseMoveText(c.text, {}, [&](const Board& after, const Step& s, size_t, size_t) {
                removed = removedSince(after, {pointName(s.fromCol, s.fromRow)});
                waiting = after.isWaitingCapture;
            });
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a game that was read.
        ASSERT_TRUE(game) << c.text << ": " << game.error().text();
        EXPECT_EQ(removed, c.removed) << c.text;
        // With '?' the pawn has moved but nothing is captured yet: the set stays empty and the
        // board waits for the choice.
        EXPECT_EQ(waiting, c.pending == 1) << c.text;
        EXPECT_EQ(game.value().firstPlayer, c.first) << c.text;
    }
}

TEST(Notation, ATurnIsThePathOfItsPawnAndRoundsAreNumbered) {
    // The number counts rounds, not turns, so three turns need only 1 and 2. Black's chain depends
    // on its own captures: h4-g3A takes f2 and e1, g3-f3W takes h3, and f3-f2A can enter f2 only
    // because the first step emptied it.
    const std::string text =
        "1. f3-e3W h4-g3A-f3W-f2A\n"
        "2. e3-f3W\n"
        "black gives up\n";
    const Parsed<GameRecord> game = parseMoveText(text);
    ASSERT_TRUE(game) << game.error().text();
    const GameRecord& g = game.value();
    EXPECT_EQ(g.firstPlayer, Board::PAWN_IS_WHITE);
    ASSERT_EQ(g.turns.size(), 3u);
    // Each step is start column, start row index, end column, end row index and kind, so h4-g3 is
    // 7, 1 to 6, 2. Each step starts where the one before ended.
    const std::vector<Step> black = {
        {7, 1, 6, 2, CaptureKind::Approach},
        {6, 2, 5, 2, CaptureKind::Withdrawal},
        {5, 2, 5, 3, CaptureKind::Approach},
    };
    EXPECT_EQ(g.turns[0].steps, (std::vector<Step>{{5, 2, 4, 2, CaptureKind::Withdrawal}}));
    EXPECT_EQ(g.turns[1].steps, black);
    EXPECT_EQ(g.result, GameResult::gaveUp(Board::PAWN_IS_BLACK));
    // The result names the player who gave up; the winner is derived as the other colour.
    EXPECT_EQ(g.result.winner, Board::PAWN_IS_WHITE);
    // The text is already in the writer's own layout, line breaks included, so it must come back
    // byte for byte.
    EXPECT_EQ(writeMoveText(g), text);
}

TEST(Notation, EveryResultReadsBackAsItself) {
    const std::pair<GameResult, const char*> cases[] = {
        {GameResult::won(1), "white wins"},           {GameResult::won(2), "black wins"},
        {GameResult::gaveUp(1), "white gives up"},    {GameResult::gaveUp(2), "black gives up"},
        {GameResult::timedOut(1), "white times out"}, {GameResult::timedOut(2), "black times out"},
        {GameResult::drawAgreed(), "draw agreed"},    {GameResult::draw(), "draw"},
    };
    for (const auto& [result, phrase] : cases) {
        EXPECT_EQ(writeResult(result), phrase);
        // After a turn, and alone: a game may end before its first move.
        for (const std::string& text : {"1. e2-e3A " + std::string(phrase), std::string(phrase)}) {
            const Parsed<GameRecord> game = parseMoveText(text);
            ASSERT_TRUE(game) << text << ": " << game.error().text();
            EXPECT_EQ(game.value().result, result) << text;
        }
    }
    EXPECT_EQ(GameResult::timedOut(1).winner, 2);
    EXPECT_EQ(GameResult::gaveUp(2).loser(), 2);
    // A default result means the game is unfinished, and it is written as nothing at all.
    EXPECT_EQ(writeResult(GameResult{}), "");
}

// Over a board the moves have ended, the result is the board's: any other is
// refused where the result begins. Where the game could go on, any result is
// the players' to give.
TEST(Notation, AResultMustBeTheBoardsWhenTheMovesEndTheGame) {
    const GameResult all[] = {
        GameResult::won(1),       GameResult::won(2),      GameResult::gaveUp(1),
        GameResult::gaveUp(2),    GameResult::timedOut(1), GameResult::timedOut(2),
        GameResult::drawAgreed(), GameResult::draw(),
    };
    for (const int loser : {Board::PAWN_IS_WHITE, Board::PAWN_IS_BLACK}) {
        SCOPED_TRACE(colourName(loser));
        const PlayedGame played = gameWonOnTheBoard(loser);
        // Flips between the two colours: ~1 & 3 is 2, and ~2 & 3 is 1.
        const int winner = ~loser & 3;
        EXPECT_EQ(winnerOnBoard(played.record), winner);
        GameRecord moves = played.record;
        // The result is taken out so that the loop can put each of the eight phrases after the
        // same moves.
        moves.result = GameResult{};
        const std::string text = writeMoveText(moves);
        const int resultLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        for (const GameResult& result : all) {
            SCOPED_TRACE(writeResult(result));
            const Parsed<GameRecord> back = parseMoveText(text + writeResult(result) + "\n");
            // The one result that agrees with the empty side of the board. Giving up, running out
            // of time or a draw is refused even when it would name the same winner.
            if (result == GameResult::won(winner)) {
                ASSERT_TRUE(back) << back.error().text();
                EXPECT_EQ(back.value().result, result);
                continue;
            }
            ASSERT_FALSE(back) << text;
            EXPECT_EQ(back.error().line, resultLine);
            EXPECT_EQ(back.error().column, 1);
            EXPECT_EQ(back.error().message, "the moves end the game on the board (" +
                                                std::string(colourName(loser)) +
                                                " has no pawn left): expected the result '" +
                                                writeResult(GameResult::won(winner)) +
                                                "', found '" + writeResult(result) + "'");
        }
        // Without a result the text is a game whose end is still to be told.
        EXPECT_TRUE(parseMoveText(text));
        // One step short of the end, the game could go on: every result reads.
        GameRecord shorter = moves;
        // Drops the whole last turn, so the pawns it captured stay on the board in the replay and
        // winnerOnBoard() gives 0, no winner.
        shorter.turns.pop_back();
        EXPECT_EQ(winnerOnBoard(shorter), 0);
        for (const GameResult& result : all) {
            shorter.result = result;
            EXPECT_TRUE(parseMoveText(writeMoveText(shorter))) << writeResult(result);
        }
    }
}

// Write, read, replay: the same record, and the board in the same state after
// every step as the game that was played.
TEST(Notation, RandomGamesSurviveTheRoundTripStepByStep) {
    // Indexed by the value of CaptureKind, so a fifth kind would need a larger array.
    int kinds[4] = {0, 0, 0, 0};
    std::set<EndReason> reasons;
    int velaLifted = 0, chains = 0, unfinished = 0;
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 rng(seed);
        Board b = openingBoard();
        RandomGameOptions options;
        // Even seeds let white begin and odd seeds black. The vela master cycles through none,
        // white and black; as 2 and 3 share no factor, six seeds in a row cover all six pairings,
        // and 300 seeds give each one 50 games.
        options.firstPlayer = 1 + static_cast<int>(seed % 2);
        options.velaMaster = seed % 3;
        const PlayedGame played = playRandomGame(b, rng, options);
        const std::string text = writeMoveText(played.record);

        // The first player is given by the game file's header, or read from
        // the first pawn that moves.
        for (int given : {played.record.firstPlayer, 0}) {
            // Fresh for each of the two readings, so the steps of the first do not add to the
            // count of the second.
            std::vector<BoardState> seen;
            const Parsed<GameRecord> back =
                parseMoveText(text, {given, played.record.velaMaster, 1},
                              [&](const Board& after, const Step&, size_t, size_t) {
                                  seen.push_back(after.state());
                              });
            ASSERT_TRUE(back) << "seed " << seed << ": " << back.error().text() << "\n" << text;
            EXPECT_EQ(back.value(), played.record) << "seed " << seed << "\n" << text;
            // Must stop the test on a mismatch, as the loop below uses one index for both lists.
            ASSERT_EQ(seen.size(), played.positions.size()) << "seed " << seed;
            for (size_t i = 0; i < seen.size(); ++i)
                ASSERT_TRUE(seen[i] == played.positions[i])
                    << "seed " << seed << ", after step " << i << "\n"
                    << text;
        }

        for (const Turn& t : played.record.turns) {
            // The comparison adds 1 or 0, so this counts turns of more than one step.
            chains += t.steps.size() > 1;
            for (const Step& s : t.steps) ++kinds[static_cast<int>(s.kind)];
        }
        reasons.insert(played.record.result.reason);
        unfinished += !played.record.finished();
        // Counts games that began with a vela master and whose last position has none, which shows
        // that the rule ended during play. The check for an empty list guards back() in a game
        // without steps.
        velaLifted += played.record.velaMaster != 0 && !played.positions.empty() &&
                      played.positions.back().velaMasterPlayer == 0;
    }
    // The games went through every part of the notation.
    EXPECT_GT(kinds[static_cast<int>(CaptureKind::None)], 0);
    EXPECT_GT(kinds[static_cast<int>(CaptureKind::Approach)], 0);
    EXPECT_GT(kinds[static_cast<int>(CaptureKind::Withdrawal)], 0);
    EXPECT_GT(kinds[static_cast<int>(CaptureKind::Pending)], 0);
    EXPECT_GT(chains, 0);
    EXPECT_GT(velaLifted, 0);
    EXPECT_GT(unfinished, 0);
    // Five kinds of ending (won, gave up, timed out, draw agreed, draw) and the unfinished None
    // make six. If a change to the random player lost one of them, the round trip above would
    // quietly cover less.
    EXPECT_EQ(reasons.size(), 6u);  // every reason, None (unfinished) included
}

// A text that must be refused, with the settings to read it under and the error to expect. A first
// of 0 lets the first pawn that moves decide the colour, and a vela of 0 plays without the vela
// rule. Line and column count from 1.
struct BadText {
    const char* name;
    const char* text;
    int first;
    uint32_t vela;
    int line;
    int column;
    const char* message;  // a part of the message
};

class BadTexts : public ::testing::TestWithParam<BadText> {};

TEST_P(BadTexts, AreRefusedWithWhereAndWhatWasExpected) {
    const BadText& c = GetParam();
    const Parsed<GameRecord> game = parseMoveText(c.text, {c.first, c.vela, 1});
    ASSERT_FALSE(game) << c.text;
    EXPECT_EQ(game.error().line, c.line) << game.error().text();
    EXPECT_EQ(game.error().column, c.column) << game.error().text();
    // Compares a part of the message only, so a row in the table may leave out its beginning or
    // end.
    EXPECT_NE(game.error().message.find(c.message), std::string::npos) << game.error().text();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the full text begins with the position.
    EXPECT_EQ(
        game.error().text().rfind(
            "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ", 0),
        0u);
}

// An illegal step is reported where it starts. In "1. e2-e3A-e2" the first point stands at columns
// 4 and 5 and e3 at 7 and 8, so the step e3-e2 gives column 7. A wrong or missing capture letter
// is reported right after the target, at column 9 in "1. f3-e3 d4-e3A". At the end of the text the
// column is one past the last character: "2." gives 3. A character outside ASCII, though two bytes
// long, is shown as one '?'. The first field becomes the test's name, so it must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTexts,
    ::testing::Values(
        // Syntax.
        BadText{"NoTurnNumber", "e2-e3A", 0, 0, 1, 1, "expected the turn number '1.'"},
        BadText{"WrongTurnNumber", "1. f3-e3W g4-g3A-f3A\n3. e2-e3A", 0, 0, 2, 1,
                "expected the turn number '2.', a result or the end of the text, found '3.'"},
        BadText{"NumberWithoutTurn", "1. e2-e3A d4-e5W\n2.", 0, 0, 2, 3,
                "expected a turn after '2.', found the end of the text"},
        BadText{"NotAPoint", "1. j2-e3", 0, 0, 1, 4, "expected a turn (a point"},
        BadText{"TargetOffTheBoard", "1. e2-e6", 0, 0, 1, 7,
                "expected a point (a column a-i and a row 1-5) after '-', found 'e6'"},
        BadText{"NoDash", "1. e2e3", 0, 0, 1, 6, "expected '-' after 'e2', found 'e3'"},
        BadText{"NoTarget", "1. e2", 0, 0, 1, 6, "expected '-' and the point the pawn moves to"},
        BadText{"UnknownLetter", "1. e2-e3X", 0, 0, 1, 9,
                "expected A (approach), W (withdrawal), ? (choice left pending), '-' or the end"},
        BadText{"TwoLetters", "1. e2-e3AW", 0, 0, 1, 10,
                "expected '-' or the end of the turn after 'e2-e3A', found 'W'"},
        BadText{"UnknownResult", "1. e2-e3A white loses", 0, 0, 1, 17,
                "expected 'wins', 'gives up' or 'times out' after 'white', found 'loses'"},
        BadText{"HalfAResult", "1. e2-e3A\nblack gives", 0, 0, 2, 12,
                "expected 'up' after 'gives', found the end of the text"},
        BadText{"ColumnsCountCharacters", "1. e2-e3A é4-e3", 0, 0, 1, 11, "found '?4-e3'"},
        // Illegal steps.
        BadText{"NotNeighbours", "1. e2-e4", 0, 0, 1, 4, "e2 and e4 are not neighbours"},
        BadText{"NoLine", "1. e2-e3A e4-d3\n2. f3-e4", 0, 0, 1, 11, "no line joins e4 and d3"},
        BadText{"Occupied", "1. f3-e3W d4-e3A", 0, 0, 1, 11, "e3 is not empty"},
        BadText{"NoPawnToStartWith", "1. e3-e2", 0, 0, 1, 4, "there is no pawn on e3"},
        BadText{"WrongColourFirst", "1. d3-e3A", 1, 0, 1, 4,
                "the pawn on d3 is black, and white is to move"},
        BadText{"WrongColourSecond", "1. e2-e3A d2-e2", 0, 0, 1, 11,
                "the pawn on d2 is white, and black is to move"},
        BadText{"CaptureIsCompulsory", "1. e2-e3A d5-e5", 0, 0, 1, 11,
                "capturing is compulsory: black can capture, and the pawn on d5 cannot"},
        BadText{"CompulsoryDirection", "1. e2-e3A d4-c3", 0, 0, 1, 11,
                "capturing is compulsory, and this step of the pawn on d4 captures nothing"},
        BadText{"BackToAPointLeft", "1. e2-e3A-e2", 0, 0, 1, 7,
                "the step e3-e2 is not allowed: the pawn has already left e2 in this turn"},
        BadText{"SameDirectionTwice", "1. e2-e3A-e4", 0, 0, 1, 7,
                "the pawn has just moved in this direction"},
        BadText{"ChainWithoutCapture", "1. e2-e3A-d3", 0, 0, 1, 7,
                "a chain goes on only with steps that capture"},
        BadText{"VelaMasterStepsOnce", "1. e2-e3A-e4", 0, Board::PAWN_IS_WHITE, 1, 7,
                "under the vela rule white makes one step per turn"},
        // Capture letters.
        BadText{"MissingChoice", "1. f3-e3 d4-e3A", 0, 0, 1, 9,
                "missing choice: f3-e3 can capture by approach or by withdrawal: expected A or W "
                "after e3"},
        BadText{"WrongKind", "1. e2-e3W", 0, 0, 1, 9,
                "e2-e3 captures by approach only: expected A after e3, found 'W'"},
        BadText{"MissingKind", "1. e2-e3A d4-e5", 0, 0, 1, 16,
                "d4-e5 captures by withdrawal only: expected W after e5, found nothing"},
        BadText{"PendingWithoutChoice", "1. e2-e3?", 0, 0, 1, 9,
                "captures by approach only: expected A after e3, found '?'"},
        BadText{"LetterWithoutCapture",
                "1. f3-e3W f4-g3A-f3W\n2. f2-g3A-h3A-h4A-i3W g4-g3A-f2A\n3. i3-h2A", 0, 0, 3, 9,
                "i3-h2 captures nothing: expected no letter after h2, found 'A'"},
        BadText{"PendingInAChain", "1. f3-e3?-d4", 0, 0, 1, 10,
                "expected the end of the turn after 'f3-e3?': a choice left pending ends the game"},
        BadText{"TurnAfterPending", "1. f3-e3? e4-e3A", 0, 0, 1, 11,
                "expected a result or the end of the text after 'f3-e3?'"},
        // After the end.
        BadText{"StepAfterTheEnd", "1. e2-e3A\nblack gives up\n   e4-e3A", 0, 0, 3, 4,
                "expected the end of the text after the result 'black gives up', found "
                "'e4-e3A'"},
        BadText{"NumberAfterTheEnd", "1. e2-e3A d4-e5W\nwhite times out\n2. f3-e3W", 0, 0, 3, 1,
                "after the result 'white times out', found '2.'"},
        BadText{"TwoResults", "draw agreed\nwhite wins", 0, 0, 2, 1,
                "after the result 'draw agreed', found 'white'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged texts (bytes changed, cut short) give a value or an error inside
// the text, never anything worse; a text that still reads is written back
// the same way.
TEST(Notation, DamagedTextsGiveAGameOrAnErrorInsideTheText) {
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    Board b = openingBoard();
    const PlayedGame played = playRandomGame(b, rng, {});
    const std::string text = writeMoveText(played.record);
    // Mostly characters the notation uses, so that many damaged texts get far into the parser,
    // plus j, 0 and 6 just off the board and the two bytes of é, which may land singly. The letter
    // after \xa9 must not be a hexadecimal digit, or it would become part of the escape; that is
    // why w stands before d.
    const std::string alphabet = "abcdefghij0123456-AW?. \n\xc3\xa9wd";
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = text;
        // Changes one to three bytes; a pick may hit the same place twice or put back the byte
        // that was there, leaving the text intact.
        for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n)
            damaged[rng() % damaged.size()] = alphabet[rng() % alphabet.size()];
        // Every fifth round, 400 in all, also cuts the text. The remainder is below the old size,
        // so at least one byte goes and the text may end up empty.
        if (round % 5 == 0) damaged.resize(rng() % damaged.size());
        const Parsed<GameRecord> game = parseMoveText(damaged);
        if (game) {
            ++accepted;
            // Compares records and not texts: a damaged text may differ from the writer's layout,
            // say by a space in place of a line break, and still hold the same game.
            const Parsed<GameRecord> again = parseMoveText(writeMoveText(game.value()));
            ASSERT_TRUE(again) << again.error().text();
            EXPECT_EQ(again.value(), game.value());
        } else {
            EXPECT_GE(game.error().line, 1);
            EXPECT_LE(game.error().line, lines + 1);
            EXPECT_GE(game.error().column, 1);
            EXPECT_FALSE(game.error().message.empty());
        }
    }
    // At least one text must have been refused, or the error checks above would never have run.
    EXPECT_LT(accepted, 2000);
}

}  // namespace
