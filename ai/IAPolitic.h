#pragma once
// Evaluation policies: what makes the computer characters play differently.
// A policy scores one candidate path from the evaluation board on which the
// path has been replayed and from the path itself; the search plays the path
// with the highest score. Every score carries a random fraction in [0, 1] so
// that paths of equal worth are ordered at random.
//
// A policy is a component on the object of the character's IAPlayer.
#include <cstdint>

#include "ai/IABoard.h"
#include "ai/PathStep.h"
#include "engine/core/Component.h"

class IAPolitic : public engine::Component {
public:
    // `level` is character data and does not change the score.
    float leveledEval(int32_t level, int32_t player, IABoard& board, const Path& moves) {
        return simpleEval(player, board, moves);
    }

protected:
    virtual float simpleEval(int32_t player, IABoard& board, const Path& moves) = 0;

    // Uniform in [0, 1], both ends included, from the engine's shared generator.
    static float randomFraction();
};

// Fewest opposing pawns left: r + (22 - opposing pawns).
class LeastEnnemyPolitic : public IAPolitic {
protected:
    float simpleEval(int32_t player, IABoard& board, const Path& moves) override;
};

// Longest chain: r + number of steps, capture choices included.
class LongestComboOnlyPolitic : public IAPolitic {
protected:
    float simpleEval(int32_t player, IABoard& board, const Path& moves) override;
};

// Largest territory: r + (own influenced points - opposing influenced points);
// exactly 0 for a player value other than 1 or 2.
class MaxTerritoryPolitic : public IAPolitic {
protected:
    float simpleEval(int32_t player, IABoard& board, const Path& moves) override;
};

// Weighted mix of territories, pawns in danger and pawn counts of both sides;
// exactly 0 for a player value other than 1 or 2. The coefficients are the
// character's data.
class MixedIAPolitic : public IAPolitic {
public:
    int32_t myTerritoryCoeff = 0;
    int32_t opponentTerritory = 0;
    int32_t myInDangerCoeff = 0;
    int32_t opponentInDangerCoeff = 0;
    int32_t myCountCoeff = 0;
    int32_t opponentCountCoeff = 0;

protected:
    float simpleEval(int32_t player, IABoard& board, const Path& moves) override;
};

// Plays at random: r.
class RandomIAPolitic : public IAPolitic {
protected:
    float simpleEval(int32_t player, IABoard& board, const Path& moves) override;
};
