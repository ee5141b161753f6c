/*
 * Turns a replayed board, or the path that led to it, into one float for ranking candidates. Two
 * policies share countBoard, which condenses the grid into totals; the others count opposing
 * pawns, take the path's length or rely on chance alone. The influence totals come from the
 * board's stored territory words, so updateBoard() has to run after the replay or they describe
 * the position before it.
 */
#include "ai/IAPolitic.h"

#include "engine/core/Random.h"

namespace {

// The six counts the territory-reading policies need, over the 45 points.
struct Counts {
    int32_t whitePawns = 0, blackPawns = 0;
    int32_t whiteInfluenced = 0, blackInfluenced = 0;
    int32_t whiteInDanger = 0, blackInDanger = 0;
};

// Influence counts as present or absent, not by strength: a point reached by three white relations
// adds 1 to whiteInfluenced, and a point reached by both colours adds 1 to each side.
Counts countBoard(const IABoard& board) {
    Counts c;
    for (int row = 0; row < Board::rowsCount; ++row) {
        for (int col = 0; col < Board::colsCount; ++col) {
            const uint32_t pawn = board.getPawnAt(col, row) & Board::MASK_PAWN;
            const bool white = board.getInfluenceWhite(col, row) != 0;
            const bool black = board.getInfluenceBlack(col, row) != 0;
            c.whitePawns += pawn == Board::PAWN_IS_WHITE;
            c.blackPawns += pawn == Board::PAWN_IS_BLACK;
            c.whiteInfluenced += white;
            c.blackInfluenced += black;
            // A pawn is in danger when the other colour's influence reaches its point.
            c.whiteInDanger += black && pawn == Board::PAWN_IS_WHITE;
            c.blackInDanger += white && pawn == Board::PAWN_IS_BLACK;
        }
    }
    return c;
}

}  // namespace

float LeastEnnemyPolitic::simpleEval(int32_t player, IABoard& board, const Path&) {
    const uint32_t own = static_cast<uint32_t>(player) & 3;
    int32_t opposing = 0;
    for (int row = 0; row < Board::rowsCount; ++row) {
        for (int col = 0; col < Board::colsCount; ++col) {
            const uint32_t pawn = board.getPawnAt(col, row) & Board::MASK_PAWN;
            if ((pawn == 1 || pawn == 2) && pawn != own) ++opposing;
        }
    }
    // With 22 pawns per player and 17 opposing pawns left, the score lies between 5 and 6.
    return randomFraction() + static_cast<float>(Board::pawnsPerPlayer - opposing);
}

float LongestComboOnlyPolitic::simpleEval(int32_t, IABoard&, const Path& moves) {
    return randomFraction() + static_cast<float>(static_cast<int32_t>(moves.size()));
}

float MaxTerritoryPolitic::simpleEval(int32_t player, IABoard& board, const Path&) {
    if (player != 1 && player != 2) return 0.f;
    const Counts c = countBoard(board);
    // With 12 white and 9 black influenced points, white gets 3 and black gets -3.
    const int32_t diff =
        player == 1 ? c.whiteInfluenced - c.blackInfluenced : c.blackInfluenced - c.whiteInfluenced;
    return randomFraction() + static_cast<float>(diff);
}

float MixedIAPolitic::simpleEval(int32_t player, IABoard& board, const Path&) {
    if (player != 1 && player != 2) return 0.f;
    const Counts c = countBoard(board);
    const bool white = player == 1;
    // With the weights 1, -1, -2, 2, 10, -10, white influencing 12 points against 9, having 2
    // pawns in danger against 3 and 20 pawns against 18 gets 12 - 9 - 4 + 6 + 200 - 180 = 25.
    const int32_t s = myTerritoryCoeff * (white ? c.whiteInfluenced : c.blackInfluenced) +
                      opponentTerritory * (white ? c.blackInfluenced : c.whiteInfluenced) +
                      myInDangerCoeff * (white ? c.whiteInDanger : c.blackInDanger) +
                      opponentInDangerCoeff * (white ? c.blackInDanger : c.whiteInDanger) +
                      myCountCoeff * (white ? c.whitePawns : c.blackPawns) +
                      opponentCountCoeff * (white ? c.blackPawns : c.whitePawns);
    return randomFraction() + static_cast<float>(s);
}

float RandomIAPolitic::simpleEval(int32_t, IABoard&, const Path&) {
    return randomFraction();
}

// Since both ends can be drawn, a path worth 3 that draws 1 ties with a path worth 4 that draws 0.
float IAPolitic::randomFraction() {
    return engine::Random::global().value();
}
