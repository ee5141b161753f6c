#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "rules/board/Board4.h"
#include "rules/record/GameRecorder.h"
#include "rules/record/GameStore.h"
#include "tests/rules/record/RandomGame.h"

namespace fs = std::filesystem;

namespace {

class GameRecorderTest : public ::testing::Test {
protected:
    engine::Engine engine;
    Board4& board = Board4::getInstance();
    engine::LogCapture log;
    // The process id and the test's name keep apart the folders of tests that run at the same
    // time.
    fs::path folder = fs::temp_directory_path() /
                      ("quillon-recorder-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());

    GameRecorderTest() {
        board.nonHumanPlayer = 0;
        board.velaMasterPlayer = 0;
        board.reset();
    }
    ~GameRecorderTest() override {
        // The world is emptied first, so the recorder is gone before the shared board is reset for
        // the next test.
        engine.world().clear();
        board.velaMasterPlayer = 0;
        board.reset();
        fs::remove_all(folder);
    }

    // The world holds the recorder, so the reference is good until the destructor clears the
    // world. One frame runs before it is handed out, so the component has been through a frame
    // when the test starts to play.
    GameRecorder& addRecorder() {
        GameRecorder& r = engine::GameObject::create("Recorder").addComponent<GameRecorder>();
        engine.runFrame(0.02);
        return r;
    }

    // Ends the game on the main board the way the record says it ended.
    static void endAsRecorded(Board& b, GameRecorder& r, const GameResult& result) {
        // A game that stopped without a result leaves the board as it is; the next board.reset()
        // drops it.
        if (!result.over()) return;
        // The winner's number alone tells a win (1 or 2) from a draw (3). Giving up, running out
        // of time and agreeing on a draw have to be announced before endGame.
        if (result.reason != EndReason::Won && result.reason != EndReason::Draw)
            r.expectEnd(result.reason);
        b.endGame(result.winner);
    }

    // Plays the first step the board accepts now.
    void playAnyStep() {
        const std::vector<Step> steps = legalSteps(board);
        ASSERT_FALSE(steps.empty());
        // move and chooseCapture return 0 when the board accepts. A failed ASSERT here leaves only
        // this helper, not the test that called it.
        ASSERT_EQ(board.move(steps[0].fromCol, steps[0].fromRow, steps[0].toCol, steps[0].toRow),
                  0);
        if (board.isWaitingCapture) {
            // The step can capture two ways, so the first marked point is chosen. isWaitingCapture
            // is read again at each point because that choice clears it, and a second choice must
            // not follow.
            for (int r = 0; r < Board::rowsCount; ++r)
                for (int c = 0; c < Board::colsCount; ++c)
                    if (board.isWaitingCapture &&
                        (board.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE)) {
                        ASSERT_EQ(board.chooseCapture(c, r), 0);
                    }
        }
    }
};

// Keeps only the pawn bits, so that marks such as POSITION_IS_WAITING_CAPTURE don't make two equal
// positions differ. Indexed by row, then column, as the board is.
std::array<std::array<uint32_t, 9>, 5> pawnsOf(const Board& b) {
    std::array<std::array<uint32_t, 9>, 5> out{};
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) out[r][c] = b.board[r][c] & Board::MASK_PAWN;
    return out;
}

// The recorder's text, read back, replays the game that the main board
// played: the same record, the same states after every step. Along the way,
// every version of the text reads, and ends on the main board's pawns.
TEST_F(GameRecorderTest, FollowsRandomGamesPlayedThroughTheMainBoard) {
    GameRecorder& recorder = addRecorder();
    int changes = 0;
    engine::Subscription followed = recorder.onRecordChanged.subscribe([&] {
        ++changes;
        // Starts as the main board's own pawns, since a text without steps never runs the callback
        // below. Otherwise each step overwrites it, and the last one counts.
        std::array<std::array<uint32_t, 9>, 5> last = pawnsOf(Board4::getInstance());
        const Parsed<GameRecord> now = parseMoveText(
            recorder.moveText(), {0, recorder.record().velaMaster, 1},
            [&](const Board& after, const Step&, size_t, size_t) { last = pawnsOf(after); });
        ASSERT_TRUE(now) << now.error().text() << "\n" << recorder.moveText();
        EXPECT_EQ(last, pawnsOf(Board4::getInstance())) << recorder.moveText();
    });
    for (unsigned seed = 0; seed < 40; ++seed) {
        board.reset();
        std::mt19937 rng(seed);
        RandomGameOptions options;
        // Six seeds in a row cover each pairing of first player (1, 2) and vela master (0, 1, 2):
        // seed 0 gives 1 and 0, seed 1 gives 2 and 1, seed 5 gives 2 and 2.
        options.firstPlayer = 1 + static_cast<int>(seed % 2);
        options.velaMaster = seed % 3;
        options.maxTurns = 150;
        const PlayedGame played = playRandomGame(board, rng, options);
        endAsRecorded(board, recorder, played.record.result);

        EXPECT_EQ(recorder.record(), played.record) << "seed " << seed;
        const std::string text = recorder.moveText();
        EXPECT_EQ(text, writeMoveText(played.record));
        std::vector<BoardState> seen;
        const Parsed<GameRecord> back =
            parseMoveText(text, {played.record.firstPlayer, played.record.velaMaster, 1},
                          [&](const Board& after, const Step&, size_t, size_t) {
                              seen.push_back(after.state());
                          });
        ASSERT_TRUE(back) << back.error().text();
        // One state is collected per step, so equal sizes are needed before the two lists can be
        // compared index by index.
        ASSERT_EQ(seen.size(), played.positions.size());
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_TRUE(seen[i] == played.positions[i]) << "seed " << seed << ", step " << i;
    }
    EXPECT_GT(changes, 40);
}

TEST_F(GameRecorderTest, WritesTheGameInProgressStepByStep) {
    GameRecorder& recorder = addRecorder();
    int changes = 0;
    engine::Subscription counted = recorder.onRecordChanged.subscribe([&] { ++changes; });
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(recorder.moveText(), "");

    board.switchPlayer(Board::PAWN_IS_WHITE);
    ASSERT_EQ(board.move(5, 2, 4, 2), 0);  // f3-e3 can take either way: the choice waits
    // The approach would take d3 and the withdrawal g3. Until one is chosen, the step stands in
    // the text with a question mark.
    EXPECT_EQ(recorder.moveText(), "1. f3-e3?\n");
    ASSERT_EQ(board.chooseCapture(6, 2), 0);  // g3: behind f3, a withdrawal
    EXPECT_EQ(recorder.moveText(), "1. f3-e3W\n");
    board.switchPlayer();
    // g4 to g3, the point the withdrawal has just emptied. Only the approach captures here, so the
    // letter A is written at once, without a choice.
    ASSERT_EQ(board.move(6, 1, 6, 2), 0);
    EXPECT_EQ(recorder.moveText(), "1. f3-e3W g4-g3A\n");
    // No switchPlayer comes between: the same pawn goes on, and the step joins black's turn as a
    // chain. It can take e3 ahead or h3 behind, so the choice waits again.
    ASSERT_EQ(board.move(6, 2, 5, 2), 0);
    EXPECT_EQ(recorder.moveText(), "1. f3-e3W g4-g3A-f3?\n");
    ASSERT_EQ(board.chooseCapture(4, 2), 0);  // e3: beyond f3, an approach
    EXPECT_EQ(recorder.moveText(), "1. f3-e3W g4-g3A-f3A\n");
    EXPECT_EQ(changes, 7);  // two turn starts, three steps, two choices

    // White is the winner passed to endGame, so the side that gave up is the other one, black.
    recorder.expectEnd(EndReason::GaveUp);
    board.endGame(Board::PAWN_IS_WHITE);
    EXPECT_EQ(recorder.moveText(), "1. f3-e3W g4-g3A-f3A\nblack gives up\n");
    EXPECT_FALSE(recorder.recording());

    // What the board still does after the end is not the game's.
    board.switchPlayer();
    playAnyStep();
    board.endGame(Board::PAWN_IS_BLACK);
    EXPECT_EQ(recorder.moveText(), "1. f3-e3W g4-g3A-f3A\nblack gives up\n");
    // Exactly one log line stands for everything that came after the end: the turn, the step and
    // the second endGame.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const engine::LogCapture::Line& l) {
                                return l.text.find("after the end of the game is not recorded") !=
                                       std::string::npos;
                            }),
              1);

    // A reset opens a new record, equal to a default one until something is played.
    board.reset();
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(recorder.record(), GameRecord{});
}

TEST_F(GameRecorderTest, SavesEachFinishedGameWithItsHeader) {
    GameRecorder& recorder = addRecorder();
    // The quote and the line break would split the header if written as they are, and the rest
    // would pass for a line of its own. The name must come back whole.
    recorder.whiteName = "Ra\"vo\nResult: draw";
    recorder.blackName = "Glutton(AI)";
    recorder.theme = "SWEETCANDY";
    recorder.saveFolder = folder;

    board.velaMasterPlayer = Board::PAWN_IS_WHITE;  // so black opens
    board.switchPlayer(Board::PAWN_IS_BLACK);
    ASSERT_EQ(board.move(4, 1, 4, 2), 0);  // e4-e3A
    board.switchPlayer();
    // No end was expected, so this is recorded as a plain win for black.
    board.endGame(Board::PAWN_IS_BLACK);

    const std::vector<GameStore::Entry> saved = GameStore(folder).list();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(recorder.savedFile(), saved[0].file);
    const GameFile& file = saved[0].game;
    // The date is part of the comparison, so gameFile() must still give the date that was saved.
    EXPECT_EQ(file, recorder.gameFile());
    EXPECT_EQ(file.whiteName, "Ra\"vo\nResult: draw");
    EXPECT_EQ(file.theme, "SWEETCANDY");
    EXPECT_EQ(file.game.firstPlayer, Board::PAWN_IS_BLACK);
    EXPECT_EQ(file.game.velaMaster, Board::PAWN_IS_WHITE);
    EXPECT_EQ(file.game.result, GameResult::won(Board::PAWN_IS_BLACK));
    EXPECT_EQ(writeMoveText(file.game), "1. e4-e3A\nblack wins\n");

    // A game left unfinished is not saved.
    board.velaMasterPlayer = 0;
    board.reset();
    board.switchPlayer(Board::PAWN_IS_WHITE);
    ASSERT_EQ(board.move(4, 3, 4, 2), 0);
    board.reset();
    EXPECT_EQ(GameStore(folder).list().size(), 1u);
    // savedFile() speaks of the current game only; the reset has cleared the earlier path.
    EXPECT_TRUE(recorder.savedFile().empty());
}

TEST_F(GameRecorderTest, AGameWhoseStartItMissedIsNotRecorded) {
    board.switchPlayer(Board::PAWN_IS_WHITE);
    ASSERT_EQ(board.move(4, 3, 4, 2), 0);
    GameRecorder& recorder = addRecorder();
    EXPECT_FALSE(recorder.recording());
    // Said when a step of that game comes, not before: the board could as
    // well hold a finished game about to be replaced.
    EXPECT_FALSE(log.contains("began before the recorder"));
    board.switchPlayer();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "began before the recorder"));
    playAnyStep();
    board.endGame(Board::PAWN_IS_BLACK);
    EXPECT_EQ(recorder.record(), GameRecord{});

    // The next game is recorded, but only while the recorder listens.
    board.reset();
    board.switchPlayer(Board::PAWN_IS_WHITE);
    ASSERT_EQ(board.move(4, 3, 4, 2), 0);
    recorder.setEnabled(false);
    board.switchPlayer();
    playAnyStep();
    recorder.setEnabled(true);
    board.switchPlayer();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.moveText(), "1. e2-e3A\n");
}

// "Play again": the next game's scene starts over the board of the finished
// one, and resets it; that game is recorded and nothing says otherwise.
TEST_F(GameRecorderTest, EnabledOverAFinishedGameItRecordsTheNextOneWithoutComplaint) {
    board.switchPlayer(Board::PAWN_IS_WHITE);
    ASSERT_EQ(board.move(4, 3, 4, 2), 0);
    board.endGame(Board::PAWN_IS_WHITE);
    log.clear();
    GameRecorder& recorder = addRecorder();
    board.reset();
    board.switchPlayer(Board::PAWN_IS_WHITE);
    ASSERT_EQ(board.move(4, 3, 4, 2), 0);
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(recorder.moveText(), "1. e2-e3A\n");
    EXPECT_FALSE(log.contains("not recorded"));
}

TEST_F(GameRecorderTest, AnExpectedEndCountsOnlyWhenTheWinnerFitsIt) {
    GameRecorder& recorder = addRecorder();
    // The fourth and fifth rows don't fit: giving up needs a winner and an agreed draw needs none.
    // The expectation is then dropped and the winner alone decides, so GaveUp with 3 becomes a
    // plain draw.
    const struct {
        EndReason expected;
        int winner;
        GameResult recorded;
    } cases[] = {
        {EndReason::GaveUp, 2, GameResult::gaveUp(1)},
        {EndReason::TimedOut, 1, GameResult::timedOut(2)},
        {EndReason::DrawAgreed, 3, GameResult::drawAgreed()},
        {EndReason::GaveUp, 3, GameResult::draw()},
        {EndReason::DrawAgreed, 1, GameResult::won(1)},
        {EndReason::None, 2, GameResult::won(2)},
        {EndReason::None, 3, GameResult::draw()},
    };
    for (const auto& c : cases) {
        board.reset();
        recorder.expectEnd(c.expected);
        board.endGame(c.winner);
        EXPECT_EQ(recorder.record().result, c.recorded);
    }
    // Said for one game, not for the next.
    recorder.expectEnd(EndReason::GaveUp);
    board.reset();
    board.endGame(2);
    EXPECT_EQ(recorder.record().result, GameResult::won(2));
}

// Whoever ends a game after the moves have ended it on the board (a give-up,
// the computer's clock, an opponent who left, a draw both sides agreed on)
// leaves the board's result in the record, so the file saved reads back.
TEST_F(GameRecorderTest, TheBoardsResultStandsOnceTheMovesHaveEndedTheGame) {
    GameRecorder& recorder = addRecorder();
    recorder.saveFolder = folder;
    const struct {
        EndReason expected;
        int winner;  // as the one who ended the game said
    } ends[] = {
        {EndReason::GaveUp, 1},   {EndReason::GaveUp, 2},     {EndReason::TimedOut, 1},
        {EndReason::TimedOut, 2}, {EndReason::DrawAgreed, 3}, {EndReason::None, 3},
        {EndReason::None, 1},     {EndReason::None, 2},
    };
    unsigned seed = 0;
    for (const auto& end : ends) {
        SCOPED_TRACE(std::to_string(static_cast<int>(end.expected)) + " " +
                     std::to_string(end.winner));
        PlayedGame played;
        do {
            board.reset();
            std::mt19937 rng(seed++);
            RandomGameOptions options;
            options.mayEndOnPendingChoice = false;
            played = playRandomGame(board, rng, options);
        } while (winnerOnBoard(played.record) == 0);
        const int winner = winnerOnBoard(played.record);
        ASSERT_EQ(board.countPawn(~winner & 3), 0);

        if (end.expected != EndReason::None) recorder.expectEnd(end.expected);
        board.endGame(end.winner);
        EXPECT_EQ(recorder.record().result, GameResult::won(winner));
        ASSERT_FALSE(recorder.savedFile().empty()) << recorder.moveText();
        const GameStore::Loaded saved = GameStore::load(recorder.savedFile());
        ASSERT_TRUE(saved.game) << saved.error;
        EXPECT_EQ(saved.game->game.result, GameResult::won(winner));
        EXPECT_EQ(saved.game->game.turns, played.record.turns);
    }
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "the moves had already ended the game"));
}

}  // namespace
