// Turn counts pinned from the opening position, and the board's symmetries:
// the grid and its lines look the same mirrored left-right or top-bottom, and
// the rules do not depend on colour, so the number of complete turns from a
// position must not change under a mirror or under swapping the colours.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rules/board/Board.h"
#include "rules/turns/TurnEnumerator.h"
#include "tests/rules/board/TestBoards.h"

namespace {

enum class Symmetry { LeftRight, TopBottom, Colours };

// The position of `b` (pawns only) transformed, at the start of a turn of `player`.
Board transformed(const Board& b, Symmetry s, int player) {
    Board out;
    out.map = Board::LINK_MAP;
    out.velaMasterPlayer = b.velaMasterPlayer;
    for (int r = 0; r < Board::rowsCount; ++r) {
        for (int c = 0; c < Board::colsCount; ++c) {
            uint32_t pawn = b.board[r][c] & Board::MASK_PAWN;
            int tc = c, tr = r;
            if (s == Symmetry::LeftRight) tc = Board::colsCount - 1 - c;
            if (s == Symmetry::TopBottom) tr = Board::rowsCount - 1 - r;
            if (s == Symmetry::Colours && pawn != 0) pawn = ~pawn & 3;
            out.board[tr][tc] = pawn;
        }
    }
    if (s == Symmetry::Colours && out.velaMasterPlayer != 0)
        out.velaMasterPlayer = ~out.velaMasterPlayer & 3;
    out.updateBoard();
    out.switchPlayer(player);
    return out;
}

Board opening(int first) {
    Board b = openingBoard();
    b.switchPlayer(first);
    return b;
}

}  // namespace

TEST(TurnCounts, OpeningPositionPinned) {
    // Depth 1 by hand: (4,3) N, (3,3) NE and (5,3) NW capture by approach with
    // no follow-up, and (5,2) W offers a choice of two lines: 5 turns.
    struct Case {
        int first;
        long turns[3];
    };
    for (const Case& c : {Case{1, {5, 39, 724}}, Case{2, {5, 39, 724}}}) {
        SCOPED_TRACE(c.first);
        const Board start = opening(c.first);
        long depth2 = 0, depth3 = 0;
        const long depth1 = forEachTurn(start, [&](const Board& a) {
            depth2 += forEachTurn(a, [&](const Board& b) { depth3 += countTurns(b); });
        });
        EXPECT_EQ(depth1, c.turns[0]);
        EXPECT_EQ(depth2, c.turns[1]);
        EXPECT_EQ(depth3, c.turns[2]);
    }
}

TEST(TurnCounts, InvariantUnderMirrorsAndColourSwap) {
    std::mt19937 rng(7);
    int compared = 0;
    for (int game = 0; game < 40; ++game) {
        Board b = opening(1 + game % 2);
        b.velaMasterPlayer = game % 4 == 3 ? 1 : 0;
        for (int turn = 0; turn < 30; ++turn) {
            const int player = b.CurrentPlayer();
            const long turns = countTurns(b);
            for (Symmetry s : {Symmetry::LeftRight, Symmetry::TopBottom, Symmetry::Colours}) {
                const int p = s == Symmetry::Colours ? (~player & 3) : player;
                ASSERT_EQ(countTurns(transformed(b, s, p)), turns)
                    << "game " << game << " turn " << turn << " symmetry " << static_cast<int>(s);
            }
            ++compared;
            if (turns == 0) break;
            std::vector<Board> next;
            forEachTurn(b, [&](const Board& n) { next.push_back(n); });
            b = next[rng() % next.size()];
            if (b.countPawn(1) == 0 || b.countPawn(2) == 0) break;
        }
    }
    EXPECT_GT(compared, 200);
}
