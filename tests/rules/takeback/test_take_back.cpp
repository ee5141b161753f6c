// Taking back steps and turn pairs on the main board, through the component
// the game scene uses, with the recorder and the opening statistics attached.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "rules/MatchLogger.h"
#include "rules/TakeBack.h"
#include "rules/record/GameFile.h"
#include "rules/record/GameRecorder.h"
#include "tests/rules/game/GameFixture.h"
#include "tests/rules/record/RandomGame.h"

namespace {

// Every difference between two states, cell by cell then field by field;
// empty when they are equal.
std::string differences(const BoardState& got, const BoardState& want) {
    std::ostringstream out;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            if (got.board[r][c] != want.board[r][c])
                out << "cell (" << c << ", " << r << "): " << got.board[r][c] << " instead of "
                    << want.board[r][c] << "\n";
    auto field = [&](const char* name, auto a, auto b) {
        if (a != b) out << name << ": " << +a << " instead of " << +b << "\n";
    };
    field("velaMasterPlayer", got.velaMasterPlayer, want.velaMasterPlayer);
    field("currentPlayer", got.currentPlayer, want.currentPlayer);
    field("isWaitingCapture", got.isWaitingCapture, want.isWaitingCapture);
    field("nonHumanPlayer", got.nonHumanPlayer, want.nonHumanPlayer);
    field("lastRow", got.lastRow, want.lastRow);
    field("lastCol", got.lastCol, want.lastCol);
    field("lastDirection", got.lastDirection, want.lastDirection);
    field("moveCount", got.moveCount, want.moveCount);
    field("takingWhite", got.takingWhite, want.takingWhite);
    field("takingBlack", got.takingBlack, want.takingBlack);
    field("movedWithoutCapture", got.movedWithoutCapture, want.movedWithoutCapture);
    if (got.map != want.map) out << "link map differs\n";
    if (out.str().empty() && !(got == want)) out << "states differ in a field not listed\n";
    return out.str();
}

struct MoveAction {
    int fromCol, fromRow, toCol, toRow;
};
struct ChoiceAction {
    int col, row;
};
using Action = std::variant<MoveAction, ChoiceAction>;

// A white pawn that captures three times in a row: east, north, east.
constexpr std::array<const char*, 5> kChain = {
    ".b......b", "...b.....", "w.b......", ".........", "........w",
};
// White (4, 2) moving east can take (6, 2) by approach or (3, 2) by withdrawal.
constexpr std::array<const char*, 5> kChoice = {
    "b........", ".........", "...bw.b..", ".........", "........w",
};

class TakeBackTest : public GameFixture {
protected:
    engine::GameObject& rules = engine::GameObject::create("Rules");
    MatchLogger& logger = rules.addComponent<MatchLogger>();
    GameRecorder& recorder = rules.addComponent<GameRecorder>();
    TakeBack& takeBack = rules.addComponent<TakeBack>();
    int halted = 0;
    std::vector<TakeBackKind> fired;
    engine::Subscription firedSub;

    TakeBackTest() {
        takeBack.logger = &logger;
        takeBack.recorder = &recorder;
        takeBack.haltComputers = [this] { ++halted; };
        firedSub = takeBack.onTakenBack.subscribe([this](TakeBackKind k) { fired.push_back(k); });
        frame();
    }

    static int play(const Action& a) {
        if (const auto* m = std::get_if<MoveAction>(&a))
            return Board4::getInstance().move(m->fromCol, m->fromRow, m->toCol, m->toRow);
        const auto& c = std::get<ChoiceAction>(a);
        return Board4::getInstance().chooseCapture(c.col, c.row);
    }

    // Plays the first step the board accepts, and its choice if one waits.
    void playAnyStep() {
        const std::vector<Step> steps = legalSteps(game);
        ASSERT_FALSE(steps.empty());
        ASSERT_EQ(game.move(steps[0].fromCol, steps[0].fromRow, steps[0].toCol, steps[0].toRow), 0);
        for (int r = 0; r < Board::rowsCount && game.isWaitingCapture; ++r)
            for (int c = 0; c < Board::colsCount && game.isWaitingCapture; ++c)
                if (game.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE) {
                    ASSERT_EQ(game.chooseCapture(c, r), 0);
                }
    }
    // A whole turn: the first legal steps until none is left, then the switch.
    void playAnyTurn() {
        const int mover = game.currentPlayer;
        do {
            playAnyStep();
        } while (!legalSteps(game).empty() && game.currentPlayer == mover);
        game.switchPlayer();
        ASSERT_NE(game.currentPlayer, mover);
    }
};

struct StepCase {
    const char* name;
    std::array<const char*, 5> rows;
    std::vector<Action> actions;
};

// After 1, 2 or 3 steps of a chain, after a step that left a choice pending
// and after the choice: each take-back puts back exactly the state before
// that step, down to the turn's start, and then the next is refused.
TEST_F(TakeBackTest, EachStepTakenBackRestoresTheStateBeforeIt) {
    const std::vector<StepCase> cases = {
        {"one step", kChain, {MoveAction{0, 2, 1, 2}}},
        {"two steps", kChain, {MoveAction{0, 2, 1, 2}, MoveAction{1, 2, 1, 1}}},
        {"three steps",
         kChain,
         {MoveAction{0, 2, 1, 2}, MoveAction{1, 2, 1, 1}, MoveAction{1, 1, 2, 1}}},
        {"choice pending", kChoice, {MoveAction{4, 2, 5, 2}}},
        {"after the approach", kChoice, {MoveAction{4, 2, 5, 2}, ChoiceAction{6, 2}}},
        {"after the withdrawal", kChoice, {MoveAction{4, 2, 5, 2}, ChoiceAction{3, 2}}},
    };
    for (const StepCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        startTurn(tc.rows, Board::PAWN_IS_WHITE);
        std::vector<BoardState> before;
        std::vector<int32_t> taken;
        for (const Action& a : tc.actions) {
            before.push_back(game.state());
            taken.push_back(logger.takenPawns);
            ASSERT_EQ(play(a), 0);
        }
        for (size_t i = tc.actions.size(); i-- > 0;) {
            SCOPED_TRACE("taking back action " + std::to_string(i));
            ASSERT_TRUE(takeBack.takeBackStep());
            const std::string diff = differences(game.state(), before[i]);
            EXPECT_TRUE(diff.empty()) << diff;
            EXPECT_EQ(logger.takenPawns, taken[i]);
        }
        EXPECT_FALSE(takeBack.takeBackStep());
        EXPECT_TRUE(differences(game.state(), before[0]).empty());
        EXPECT_EQ(fired.size(), tc.actions.size());
        fired.clear();
        // The turn can be played again from its start, the same way.
        for (const Action& a : tc.actions) EXPECT_EQ(play(a), 0);
    }
}

// The board accepts a move from a restored state exactly as it did the
// first time: a taken-back chain step may be replaced by another one.
TEST_F(TakeBackTest, ARestoredStateIsPlayedOnByTheRules) {
    startTurn(kChoice, Board::PAWN_IS_WHITE);
    ASSERT_EQ(game.move(4, 2, 5, 2), 0);
    ASSERT_EQ(game.chooseCapture(6, 2), 0);
    ASSERT_TRUE(takeBack.takeBackStep());
    // The choice waits again: a move is refused, the other line may be taken.
    EXPECT_EQ(game.move(5, 2, 5, 1), Board::MOVE_ON_WAITING_CAPTURE);
    EXPECT_EQ(game.getPawnAt(3, 2) & Board::POSITION_IS_WAITING_CAPTURE,
              Board::POSITION_IS_WAITING_CAPTURE);
    ASSERT_EQ(game.chooseCapture(3, 2), 0);
    EXPECT_EQ(pawnAt(game, 3, 2), Board::PAWN_IS_NONE);
    EXPECT_EQ(pawnAt(game, 6, 2), Board::PAWN_IS_BLACK);
    EXPECT_EQ(recorder.moveText(), "1. e3-f3W\n");
}

// A take-back fires no board event: nothing that starts on a turn change
// (a computer character) or on a move (sounds, trails) hears it.
TEST_F(TakeBackTest, TakingBackFiresNoBoardEvent) {
    startTurn(kChain, Board::PAWN_IS_WHITE);
    ASSERT_EQ(game.move(0, 2, 1, 2), 0);
    EventLog events(game);
    ASSERT_TRUE(takeBack.takeBackStep());
    EXPECT_EQ(events.take(), "");
    EXPECT_EQ(fired, std::vector<TakeBackKind>{TakeBackKind::Step});
}

struct RefusedCase {
    const char* name;
    std::function<void()> arrange;
    const char* reason;
};

TEST_F(TakeBackTest, StepIsRefusedWhereItMustBe) {
    const std::vector<RefusedCase> cases = {
        {"no step in this turn", [] {}, "no step made in this turn"},
        {"after the end of the turn",
         [] {
             ASSERT_EQ(Board4::getInstance().move(0, 2, 1, 2), 0);
             Board4::getInstance().switchPlayer();
             ASSERT_EQ(Board4::getInstance().currentPlayer, Board::PAWN_IS_BLACK);
         },
         "no step made in this turn"},
        {"game over",
         [] {
             ASSERT_EQ(Board4::getInstance().move(0, 2, 1, 2), 0);
             Board4::getInstance().endGame(Board::PAWN_IS_WHITE);
         },
         "the game is over"},
        {"online",
         [this] {
             ASSERT_EQ(Board4::getInstance().move(0, 2, 1, 2), 0);
             engine::Settings::instance().setInt("isOnline", 1);
             makeMatch();
         },
         "an online game allows no take-back"},
        {"computer's turn",
         [this] {
             engine::Settings::instance().setString("nameJWhite", "Glutton(AI)");
             makeMatch();
             ASSERT_EQ(Board4::getInstance().move(0, 2, 1, 2), 0);
         },
         "a computer is playing"},
    };
    for (const RefusedCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        settings().setInt("isOnline", 0);
        settings().setString("nameJWhite", "Ann");
        settings().setString("nameJBlack", "Bob");
        makeMatch();
        startTurn(kChain, Board::PAWN_IS_WHITE);
        tc.arrange();
        const BoardState before = game.state();
        const std::string textBefore = recorder.moveText();
        log.clear();
        EXPECT_FALSE(takeBack.canTakeBackStep());
        EXPECT_FALSE(takeBack.takeBackStep());
        EXPECT_TRUE(differences(game.state(), before).empty());
        EXPECT_EQ(recorder.moveText(), textBefore);
        EXPECT_TRUE(log.contains(std::string("take back: step refused: ") + tc.reason));
        EXPECT_TRUE(fired.empty());
    }
}

// Only 1 makes a game online, as for the online link and the recording of
// the game: any other stored value is a local game, and steps are taken back.
TEST_F(TakeBackTest, OnlyAStoredOneIsAnOnlineGame) {
    settings().setString("nameJWhite", "Ann");
    settings().setString("nameJBlack", "Bob");
    for (const int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        settings().setInt("isOnline", stored);
        makeMatch();
        startTurn(kChain, Board::PAWN_IS_WHITE);
        ASSERT_EQ(game.move(0, 2, 1, 2), 0);
        EXPECT_TRUE(takeBack.canTakeBackStep());
        EXPECT_TRUE(takeBack.takeBackStep());
    }
    settings().setInt("isOnline", 0);
}

// Against a computer character: the person, before moving, goes back to the
// start of their previous turn; the record loses both turns.
TEST_F(TakeBackTest, TurnPairAgainstAComputerGoesBackToThePersonsPreviousTurn) {
    settings().setString("nameJWhite", "Ann");
    settings().setString("nameJBlack", "Glutton(AI)");
    makeMatch();
    game.nonHumanPlayer = Board::PAWN_IS_BLACK;
    game.switchPlayer(Board::PAWN_IS_WHITE);
    playAnyTurn();  // white
    playAnyTurn();  // black
    const BoardState whiteStart = game.state();
    const std::string textAtWhiteStart = recorder.moveText();
    playAnyTurn();  // white
    playAnyTurn();  // black, the computer's
    ASSERT_EQ(game.currentPlayer, Board::PAWN_IS_WHITE);
    EXPECT_FALSE(takeBack.canTakeBackStep());
    ASSERT_TRUE(takeBack.canTakeBackTurnPair());
    EXPECT_TRUE(takeBack.allowedFor(Board::PAWN_IS_WHITE));
    EXPECT_FALSE(takeBack.allowedFor(Board::PAWN_IS_BLACK));

    EventLog events(game);
    ASSERT_TRUE(takeBack.takeBack());
    EXPECT_EQ(events.take(), "");
    EXPECT_EQ(halted, 1);
    const std::string diff = differences(game.state(), whiteStart);
    EXPECT_TRUE(diff.empty()) << diff;
    EXPECT_EQ(recorder.moveText(), textAtWhiteStart);
    EXPECT_EQ(fired, std::vector<TakeBackKind>{TakeBackKind::TurnPair});

    // Once more, back to white's first turn; then there is no earlier one.
    ASSERT_TRUE(takeBack.takeBackTurnPair());
    EXPECT_EQ(recorder.moveText(), "");
    EXPECT_EQ(game.countPawn(1) + game.countPawn(2), 44);
    EXPECT_FALSE(takeBack.takeBackTurnPair());
    EXPECT_TRUE(log.contains("take back: turn pair refused: no earlier turn of this player"));
}

TEST_F(TakeBackTest, TurnPairIsRefusedOtherwise) {
    settings().setString("nameJWhite", "Ann");
    settings().setString("nameJBlack", "Bob");
    makeMatch();
    game.switchPlayer(Board::PAWN_IS_WHITE);
    playAnyTurn();
    playAnyTurn();
    // Two people: each takes back only within their own turn.
    EXPECT_FALSE(takeBack.takeBackTurnPair());
    EXPECT_TRUE(log.contains("take back: turn pair refused: not against a computer character"));

    settings().setString("nameJBlack", "Glutton(AI)");
    makeMatch();
    playAnyStep();
    const BoardState afterStep = game.state();
    EXPECT_FALSE(takeBack.takeBackTurnPair());
    EXPECT_TRUE(log.contains("take back: turn pair refused: a step was made in this turn"));
    EXPECT_TRUE(differences(game.state(), afterStep).empty());
    EXPECT_EQ(halted, 0);
}

// Taken back, then played on: the record's text and its game file replay to
// the board's position, pending choices and all.
TEST_F(TakeBackTest, RecordMatchesTheBoardAfterTakingBackAndPlayingOn) {
    std::mt19937 rng(7);
    game.switchPlayer(Board::PAWN_IS_WHITE);
    for (int turn = 0; turn < 30 && !legalSteps(game).empty(); ++turn) {
        const int mover = game.currentPlayer;
        while (!legalSteps(game).empty() && game.currentPlayer == mover) {
            const std::vector<Step> steps = legalSteps(game);
            const Step s = steps[rng() % steps.size()];
            ASSERT_EQ(game.move(s.fromCol, s.fromRow, s.toCol, s.toRow), 0);
            if (game.isWaitingCapture) {
                // Take the pending step back half of the time, then make it again.
                if (rng() % 2) {
                    ASSERT_TRUE(takeBack.takeBackStep());
                    ASSERT_EQ(game.move(s.fromCol, s.fromRow, s.toCol, s.toRow), 0);
                }
                for (int r = 0; r < Board::rowsCount && game.isWaitingCapture; ++r)
                    for (int c = 0; c < Board::colsCount && game.isWaitingCapture; ++c)
                        if (game.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE) {
                            ASSERT_EQ(game.chooseCapture(c, r), 0);
                        }
            }
            if (rng() % 3 == 0) {
                ASSERT_TRUE(takeBack.takeBackStep());
            }
        }
        if (game.moveCount > 0) game.switchPlayer();
    }
    std::array<std::array<uint32_t, 9>, 5> replayed{};
    const Parsed<GameFile> file = parseGameFile(writeGameFile(recorder.gameFile()));
    ASSERT_TRUE(file) << file.error().text();
    const Parsed<GameRecord> back =
        parseMoveText(writeMoveText(file.value().game), {1, 0, 1},
                      [&](const Board& after, const Step&, size_t, size_t) {
                          for (int r = 0; r < Board::rowsCount; ++r)
                              for (int c = 0; c < Board::colsCount; ++c)
                                  replayed[r][c] = after.board[r][c] & Board::MASK_PAWN;
                      });
    ASSERT_TRUE(back) << back.error().text() << "\n" << recorder.moveText();
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            EXPECT_EQ(replayed[r][c], game.board[r][c] & Board::MASK_PAWN)
                << "(" << c << ", " << r << ")\n"
                << recorder.moveText();
}

// The counters of the opening statistics follow the board back: taking back
// the game's first capture forgets it.
TEST_F(TakeBackTest, FirstCaptureTakenBackIsForgottenByTheStatistics) {
    game.switchPlayer(Board::PAWN_IS_WHITE);
    const int32_t opening = logger.openingMove;
    ASSERT_EQ(game.move(4, 3, 4, 2), 0);  // takes (4, 1) and (4, 0)
    ASSERT_EQ(logger.takenPawns, 2);
    ASSERT_TRUE(takeBack.takeBackStep());
    EXPECT_EQ(logger.takenPawns, 0);
    EXPECT_EQ(logger.openingMove, opening);
    ASSERT_EQ(game.move(3, 3, 4, 2), 0);  // north-east: takes (5, 1) and (6, 0)
    EXPECT_EQ(logger.openingMove, MatchLogger::LEHAVANANA_WHITE);
}

}  // namespace

namespace {

// The recorder on its own: it drops only what it holds in the expected shape,
// and a refused drop leaves the record as it was.
TEST_F(TakeBackTest, RecorderDropsOnlyWhatItHolds) {
    game.switchPlayer(Board::PAWN_IS_WHITE);
    EXPECT_FALSE(recorder.dropLastStep());  // no step in the open turn
    ASSERT_EQ(game.move(5, 2, 4, 2), 0);
    EXPECT_FALSE(recorder.reopenLastChoice());  // still pending
    ASSERT_EQ(game.chooseCapture(3, 2), 0);
    EXPECT_FALSE(recorder.dropLastTurns(1));  // the turn in progress has a step
    EXPECT_EQ(recorder.moveText(), "1. f3-e3A\n");
    ASSERT_TRUE(recorder.reopenLastChoice());
    EXPECT_EQ(recorder.moveText(), "1. f3-e3?\n");
    ASSERT_TRUE(recorder.dropLastStep());  // the turn goes with its only step
    EXPECT_EQ(recorder.moveText(), "");
    EXPECT_FALSE(recorder.dropLastStep());
    EXPECT_TRUE(recorder.dropLastTurns(0));
    game.endGame(Board::PAWN_IS_BOTH);
    EXPECT_FALSE(recorder.dropLastTurns(0));
    EXPECT_EQ(recorder.moveText(), "draw\n");
}

}  // namespace
