#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ai/IASearch.h"
#include "engine/core/Log.h"
#include "tests/ai/AiFixtures.h"
#include "tests/ai/AiHarness.h"

namespace {

constexpr uint8_t N = Board::DIRECTION_N, NW = Board::DIRECTION_NW, W = Board::DIRECTION_W,
                  SW = Board::DIRECTION_SW;

// White (5, 2) moving west captures both ways: the approach line (3, 2),
// (2, 2), (1, 2) or the withdrawal pawn (6, 2). Only once the whole approach
// line is gone can the chain go on NW (taking (2, 0)) and then SW into (2, 2)
// (taking (1, 3)): five pawns, one more than the best withdrawal chain.
const CellGrid kChoice = drawn({"..B......",  //
                                ".........",  //
                                ".BBB.WB..",  //
                                ".B.......",  //
                                "........."});

const Path kApproachChain = {makeStep(5, 2, W), makeStep(3, 2, 0), makeStep(4, 2, NW),
                             makeStep(3, 1, SW)};

bool contains(const std::vector<Path>& paths, const Path& p) {
    return std::find(paths.begin(), paths.end(), p) != paths.end();
}

TEST(IASearchStep, ChoiceFollowsBothLinesApproachFirstWithTheWholeLineRemoved) {
    IABoard root(kChoice, 1);
    ExplorationStep step = IASearch::tryDirection(root, 5, 2, {}, 0, 1, W);
    ASSERT_EQ(step.kind, ExplorationStep::Kind::Choice);
    EXPECT_EQ(step.toCol, 4);
    const ExplorationBranch& approach = step.branches[0];
    const ExplorationBranch& withdrawal = step.branches[1];
    EXPECT_EQ(approach.path, (Path{makeStep(5, 2, W), makeStep(3, 2, 0)}));
    EXPECT_EQ(withdrawal.path, (Path{makeStep(5, 2, W), makeStep(6, 2, 0)}));
    // The approach line goes whole, the withdrawal pawn stays, and vice versa.
    EXPECT_EQ(approach.board->getPawnAt(1, 2) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(approach.board->getPawnAt(2, 2) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(approach.board->getPawnAt(3, 2) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(approach.board->getPawnAt(6, 2) & Board::MASK_PAWN, Board::PAWN_IS_BLACK);
    EXPECT_EQ(withdrawal.board->getPawnAt(6, 2) & Board::MASK_PAWN, 0u);
    EXPECT_EQ(withdrawal.board->getPawnAt(2, 2) & Board::MASK_PAWN, Board::PAWN_IS_BLACK);
    EXPECT_TRUE(approach.extend && withdrawal.extend);
    // Nothing is left marked for a choice.
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            EXPECT_FALSE(approach.board->getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE);
}

TEST(IASearchStep, SkipsTheLastDirectionAndNonCapturingDirections) {
    IABoard root(kChoice, 1);
    EXPECT_EQ(IASearch::tryDirection(root, 5, 2, {}, W, 1, W).kind, ExplorationStep::Kind::Skipped);
    // Capturing is compulsory: (5, 2) may not go north.
    EXPECT_EQ(IASearch::tryDirection(root, 5, 2, {}, 0, 1, N).kind, ExplorationStep::Kind::Skipped);
}

TEST(IASearchStep, FirstMoveWithoutCaptureIsNeverExtended) {
    // (4, 3) moving north to (4, 2) captures nothing but would face (4, 0)
    // across (4, 1) on a fresh copy.
    const CellGrid cells = drawn({"....B....",  //
                                  ".........",  //
                                  ".........",  //
                                  "....W....",  //
                                  "........."});
    IABoard root(cells, 1);
    const ExplorationStep first = IASearch::tryDirection(root, 4, 3, {}, 0, 1, N);
    ASSERT_EQ(first.kind, ExplorationStep::Kind::Moved);
    EXPECT_FALSE(first.branches[0].extend) << "a first move without capture ends the turn";
    const std::vector<Path> paths = IASearch::enumeratePaths(cells, 1);
    ASSERT_FALSE(paths.empty());
    for (const Path& p : paths) EXPECT_EQ(p.size(), 1u) << describeStep(p[0]);
}

// Plays random legal turns from the opening and checks every candidate path
// of every position reached: each step is accepted when the whole path is
// replayed on one board, no two moves in a row share a direction, the pawn
// never re-enters a point it left, and a choice step follows exactly the moves
// that left a choice pending.
TEST(IASearch, EveryCandidatePathIsPlayableUnderTheChainRules) {
    std::mt19937 rng(12345);
    int positions = 0, paths = 0;
    for (int game = 0; game < 6; ++game) {
        IABoard pos(Board::INITIAL_POSITION, 1);
        uint8_t player = 1;
        for (int turn = 0; turn < 60; ++turn) {
            const std::vector<Path> found = IASearch::enumeratePaths(pos.getBoard(), player);
            if (found.empty()) break;
            ++positions;
            for (const Path& path : found) {
                ++paths;
                IABoard replay(pos.getBoard(), player);
                std::vector<std::pair<int, int>> left;
                int lastDir = 0;
                for (std::size_t i = 0; i < path.size(); ++i) {
                    const PathStep& s = path[i];
                    const bool choicePending = replay.isWaitingCapture;
                    ASSERT_EQ(s.isCaptureChoice(), choicePending);
                    if (!s.isCaptureChoice()) {
                        ASSERT_NE(s.direction(), lastDir);
                        lastDir = s.direction();
                        left.emplace_back(s.col(), s.row());
                        const Vector2 to =
                            Board::computeInverseDirection(s.col(), s.row(), s.direction());
                        ASSERT_EQ(
                            std::count(left.begin(), left.end(),
                                       std::pair{static_cast<int>(to.x), static_cast<int>(to.y)}),
                            0);
                    }
                    ASSERT_EQ(replay.move(s.col(), s.row(), static_cast<uint8_t>(s.direction())), 0)
                        << "step " << i << " " << describeStep(s);
                }
                ASSERT_FALSE(replay.isWaitingCapture) << "a path never ends on a pending choice";
            }
            const Path& chosen = found[rng() % found.size()];
            IABoard next(pos.getBoard(), player);
            for (const PathStep& s : chosen)
                next.move(s.col(), s.row(), static_cast<uint8_t>(s.direction()));
            player = static_cast<uint8_t>(~player & 3);
            next.switchPlayer(player);
            pos = IABoard(next.getBoard(), player);
        }
    }
    EXPECT_GT(positions, 100);
    EXPECT_GT(paths, 1000);
}

class IAPlayerSearch : public AiEngineTest {
protected:
    engine::LogCapture log;
};

TEST_F(IAPlayerSearch, FindsWhatThePauseFreeSearchFindsWithTheFirstStepsAtOnce) {
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 1);
    ia.gameObject().setActive(true);
    startTurn(Board::INITIAL_POSITION, 1);
    // Started synchronously: every first step is there at once, the approach
    // choice before the withdrawal one, and the chains wait for their pauses.
    // Points in row order, directions N to NE.
    ASSERT_EQ(ia.myBigList.size(), 5u);
    EXPECT_EQ(ia.myBigList[0], (Path{makeStep(5, 2, W), makeStep(3, 2, 0)}));
    EXPECT_EQ(ia.myBigList[1], (Path{makeStep(5, 2, W), makeStep(6, 2, 0)}));
    EXPECT_EQ(ia.myBigList[2], (Path{makeStep(3, 3, Board::DIRECTION_NE)}));
    EXPECT_EQ(ia.myBigList[3], (Path{makeStep(4, 3, N)}));
    EXPECT_EQ(ia.myBigList[4], (Path{makeStep(5, 3, Board::DIRECTION_NW)}));
    EXPECT_GT(ia.runningExplorator, 0);

    std::vector<Path> got;
    auto sub = ia.onPathChosen.subscribe([&](const Path&, float) { got = ia.myBigList; });
    advance(10.0);
    ASSERT_FALSE(got.empty());
    std::vector<Path> expected = IASearch::enumeratePaths(Board::INITIAL_POSITION, 1);
    auto order = [](const Path& a, const Path& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](const PathStep& x, const PathStep& y) {
                return std::tie(x.x, x.y, x.z) < std::tie(y.x, y.y, y.z);
            });
    };
    std::sort(expected.begin(), expected.end(), order);
    std::sort(got.begin(), got.end(), order);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(log.contains(std::to_string(expected.size()) + " paths found"));
}

TEST_F(IAPlayerSearch, PlaysTheBestPathStepByStepWithItsPausesThenPasses) {
    IAPlayer& ia = character<LeastEnnemyPolitic>("Glutton(AI)", 1);
    ia.gameObject().setActive(true);

    std::vector<std::pair<double, Path>> chosen;
    auto s1 =
        ia.onPathChosen.subscribe([&](const Path& p, float) { chosen.emplace_back(now(), p); });
    std::vector<double> stepTimes;
    auto s2 = game.onPawnMoved.subscribe([&](int, int, int, int) { stepTimes.push_back(now()); });
    auto s3 = game.onCaptureChosen.subscribe([&](int, int) { stepTimes.push_back(now()); });
    double switchedAt = -1;
    auto s4 = game.onPlayerSwitched.subscribe([&](int p) {
        if (p == 2) switchedAt = now();
    });

    startTurn(kChoice, 1);
    advance(15.0);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].second, kApproachChain);
    EXPECT_TRUE(log.contains("(5;2;4) : "));
    ASSERT_EQ(stepTimes.size(), kApproachChain.size());
    double previous = chosen[0].first;
    for (double t : stepTimes) {
        EXPECT_NEAR(t - previous, IAPlayer::kStepPause, 0.021);
        previous = t;
    }
    EXPECT_NEAR(switchedAt - stepTimes.back(), IAPlayer::kSwitchPause, 0.021);
    // Played as found: the whole approach line, then (2, 0) and (1, 3).
    EXPECT_EQ(pawnsOf(game, Board::PAWN_IS_BLACK), 1);
    EXPECT_EQ(game.getPawnAt(6, 2) & Board::MASK_PAWN, Board::PAWN_IS_BLACK);
    EXPECT_EQ(game.currentPlayer, 2);
}

TEST_F(IAPlayerSearch, TheSearchItselfTakesAPauseAfterEveryMoveOfAChain) {
    IAPlayer& ia = character<LeastEnnemyPolitic>("Glutton(AI)", 1);
    ia.gameObject().setActive(true);
    double chosenAt = -1;
    auto sub = ia.onPathChosen.subscribe([&](const Path&, float) { chosenAt = now(); });
    const double start = now();
    startTurn(kChoice, 1);
    // The move after the choice is found at once; the one after it only once
    // the 0.1 s pause has passed. The search is over after two pauses and is
    // seen so by the execution task's poll at 0.5 s.
    const Path threeSteps(kApproachChain.begin(), kApproachChain.end() - 1);
    EXPECT_TRUE(contains(ia.myBigList, threeSteps));
    advance(0.06);
    EXPECT_FALSE(contains(ia.myBigList, kApproachChain));
    advance(0.06);
    EXPECT_TRUE(contains(ia.myBigList, kApproachChain));
    EXPECT_GT(ia.runningExplorator, 0);
    advance(0.3);
    EXPECT_EQ(ia.runningExplorator, 0);
    EXPECT_LT(chosenAt, 0);
    advance(0.2);
    EXPECT_NEAR(chosenAt - start, 0.5, 0.021);
}

TEST_F(IAPlayerSearch, NegativeScoresStillPlay) {
    MixedIAPolitic* mixed = nullptr;
    IAPlayer& ia = character<MixedIAPolitic>("Mixed(AI)", 2, nullptr, &mixed);
    mixed->opponentCountCoeff = -10;  // every path scores far below 0
    ia.gameObject().setActive(true);
    int gameOver = 0;
    auto sub = game.onGameOver.subscribe([&](int) { ++gameOver; });
    startTurn(Board::INITIAL_POSITION, 2);
    advance(20.0);
    EXPECT_EQ(gameOver, 0);
    EXPECT_EQ(game.currentPlayer, 1) << "black played and passed";
    EXPECT_FALSE(log.contains("Best Path found 0 moves"));
}

TEST_F(IAPlayerSearch, ForfeitsOnlyWithoutAnyPath) {
    // Black's only pawn is walled in by white pawns that line up behind each
    // other, so it has neither a capture nor a free point.
    IAPlayer& ia = character<RandomIAPolitic>("CareFree(AI)", 2);
    ia.gameObject().setActive(true);
    const CellGrid walled = drawn({"BW.......",  //
                                   "WW.......",  //
                                   "W........",  //
                                   ".........",  //
                                   "........."});
    ASSERT_FALSE(IASearch::hasAnyMove(walled, 2));
    std::vector<std::pair<double, int>> over;
    auto sub = game.onGameOver.subscribe([&](int w) { over.emplace_back(now(), w); });
    const double start = now();
    startTurn(walled, 2);
    advance(10.0);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].second, 1);
    EXPECT_NEAR(over[0].first - start, IAPlayer::kForfeitPause, 0.021);
    EXPECT_TRUE(log.contains("0 paths found"));
    EXPECT_TRUE(log.contains("Best Path found 0 moves"));
    EXPECT_EQ(game.currentPlayer, 2) << "the switch after a turn without a move is refused";
}

}  // namespace
