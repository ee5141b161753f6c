// Random play to the end of thousands of games, choosing among the steps the
// board accepts, with the board's invariants checked after every operation.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "TestBoards.h"
#include "rules/board/Board.h"

namespace {

// A step of a turn: a move (direction != 0), a capture choice (direction 0), or
// ending the turn.
struct Step {
    int col = 0, row = 0;
    uint8_t direction = 0;
    bool endTurn = false;
};

int apply(Board& b, const Step& s) {
    if (s.endTurn) {
        b.switchPlayer();
        return 0;
    }
    return b.move(s.col, s.row, s.direction);
}

// The steps the board accepts now, found by trying on a copy every move of an
// active pawn along its allowed directions and every choice of a marked point
// (the random requests of the soak check that nothing else is ever accepted).
std::vector<Step> acceptedSteps(const Board& b, Board& scratch) {
    std::vector<Step> out;
    for (int r = 0; r < Board::rowsCount; ++r) {
        for (int c = 0; c < Board::colsCount; ++c) {
            const uint32_t w = b.board[r][c];
            if (w & Board::POSITION_IS_WAITING_CAPTURE) {
                scratch = b;
                if (scratch.chooseCapture(c, r) == 0) out.push_back(Step{c, r, 0});
            }
            if (!(w & Board::PAWN_IS_ACTIVE)) continue;
            const uint8_t dirs = b.finalPath(c, r);
            for (int k = 0; k < 8; ++k) {
                if (!(dirs & (1 << k))) continue;
                const Step s{c, r, static_cast<uint8_t>(1 << k)};
                scratch = b;
                if (apply(scratch, s) == 0) out.push_back(s);
            }
        }
    }
    scratch = b;
    scratch.switchPlayer();
    if (scratch.CurrentPlayer() != b.CurrentPlayer()) out.push_back(Step{0, 0, 0, true});
    return out;
}

// Cell words hold only their fields, and the marks sit where the rules put
// them. Returns the first fault found, or an empty string.
std::string cellFault(const Board& b) {
    int options[4] = {0, 0, 0, 0};
    for (int r = 0; r < Board::rowsCount; ++r) {
        for (int c = 0; c < Board::colsCount; ++c) {
            const uint32_t w = b.board[r][c];
            const uint32_t pawn = w & Board::MASK_PAWN;
            const uint32_t dirs = ((w >> 16) | (w >> 24)) & 255;
            const char* fault = nullptr;
            if (pawn == Board::PAWN_IS_BOTH)
                fault = "both colours";
            else if (w & Board::FUTURE_USAGE)
                fault = "reserved bits";
            else if (w & (Board::POSITION_HAS_ERROR | Board::PAWN_IS_SELECTED))
                fault = "error or selection bit";
            else if ((w & Board::POSITION_IS_DIRTY) && pawn != 0)
                fault = "pawn on a dirty point";
            else if (pawn == 0 && (w & (Board::PAWN_IS_ACTIVE | Board::POSITION_IS_WAITING_CAPTURE |
                                        Board::MASK_FWD_CAPTURE | Board::MASK_BWD_CAPTURE)))
                fault = "pawn marks on an empty point";
            else if ((w & Board::PAWN_IS_ACTIVE) && pawn != b.CurrentPlayer())
                fault = "active pawn of the other player";
            else if (dirs & ~uint32_t{b.map[r][c]})
                fault = "capture bits off the lines";
            if (fault)
                return std::string(fault) + " at (" + std::to_string(c) + "," + std::to_string(r) +
                       "): " + std::to_string(w);
            options[pawn] += std::popcount(w >> 16);
        }
    }
    if (options[1] != b.takingWhite || options[2] != b.takingBlack) return "capture option counts";
    return "";
}

class SoakEvents {
public:
    explicit SoakEvents(Board& b)
        : subs_{
              b.onPlayerSwitched.subscribe([this](int) { ++count; }),
              b.onBoardUpdated.subscribe([this] { ++count; }),
              b.onPawnMoved.subscribe([this](int, int, int, int) { ++count; }),
              b.onPawnTaken.subscribe([this](int, int) { ++count; }),
              b.onCaptureChosen.subscribe([this](int, int) { ++count; }),
              b.onPawnMovedPositionRotation.subscribe([this](int, int, float, int) { ++count; })} {}
    long count = 0;

private:
    engine::Subscription subs_[6];
};

}  // namespace

TEST(Soak, RandomGamesKeepTheInvariantsAndEnd) {
    constexpr int kGames = 5000;
    // Far above the longest game seen in these seeds; a game that passes it is
    // a rules fault (a turn that never ends, pawns that come back).
    constexpr int kMaxTurns = 2000;
    std::mt19937 rng(20261223);
    Board scratch;
    Board probe;
    SoakEvents probeEvents(probe);
    int longest = 0;
    long steps = 0, refusals = 0;

    for (int game = 0; game < kGames; ++game) {
        Board b = openingBoard();
        b.velaMasterPlayer = game % 5 == 0 ? 1 + game / 5 % 2 : 0;
        b.switchPlayer(1 + game % 2);
        int turns = 0;
        int white = b.countPawn(1), black = b.countPawn(2);
        while (white > 0 && black > 0) {
            const std::vector<Step> options = acceptedSteps(b, scratch);
            if (options.empty()) {
                // No way out, which only happens at the start of a turn.
                ASSERT_EQ(b.moveCount, 0);
                break;
            }
            // A few requests of any shape; a refusal must leave no trace.
            for (int i = 0; i < 3; ++i) {
                Step junk{static_cast<int>(rng() % 11) - 1, static_cast<int>(rng() % 7) - 1,
                          static_cast<uint8_t>(rng() % 256)};
                probe = b;
                const long before = probeEvents.count;
                const int code = rng() % 2 ? probe.move(junk.col, junk.row, junk.direction)
                                           : probe.move(junk.col, junk.row,
                                                        junk.col + static_cast<int>(rng() % 5) - 2,
                                                        junk.row + static_cast<int>(rng() % 5) - 2);
                if (code == 0) {
                    // Accepted: it must be one of the steps found above.
                    bool known = false;
                    for (const Step& o : options) {
                        if (o.endTurn) continue;
                        scratch = b;
                        apply(scratch, o);
                        known = known || scratch.state() == probe.state();
                    }
                    ASSERT_TRUE(known) << junk.col << "," << junk.row;
                } else {
                    ++refusals;
                    ASSERT_EQ(probe.state(), b.state()) << "code " << code;
                    ASSERT_EQ(probeEvents.count, before);
                    ASSERT_EQ(std::popcount(static_cast<unsigned>(code)), 1);
                    ASSERT_LE(code, Board::MOVE_TWICE_WITH_NO_CAPTURE);
                    ASSERT_NE(code, Board::ILLEGAL_PLAYER_VALUE);
                }
            }
            const Step s = options[rng() % options.size()];
            const uint8_t player = b.CurrentPlayer();
            ASSERT_EQ(apply(b, s), 0);
            ++steps;
            if (s.endTurn) {
                ASSERT_NE(b.CurrentPlayer(), player);
                ++turns;
                ASSERT_LT(turns, kMaxTurns) << "game " << game;
            }
            ASSERT_EQ(cellFault(b), "");
            const int w = b.countPawn(1), k = b.countPawn(2);
            ASSERT_LE(w, white);
            ASSERT_LE(k, black);
            white = w;
            black = k;
        }
        longest = std::max(longest, turns);
    }
    RecordProperty("longest_game_turns", longest);
    RecordProperty("steps", static_cast<int>(steps));
    EXPECT_GT(refusals, 0);
    std::printf("longest %d turns, %ld steps, %ld refusals\n", longest, steps, refusals);
}
