#pragma once
// Positions for the master's tests: from seeded random games played on the
// point sets, and sparse random placements for the endgames.
#include <algorithm>
#include <random>
#include <vector>

#include "ai/master/MasterRules.h"

// A turn picked at random among all turns of `p` (p itself when it has none).
inline MasterPosition randomTurn(const MasterPosition& p, std::mt19937& rng) {
    const long n = MasterRules::countTurns(p);
    if (n == 0) return p;
    const long pick = std::uniform_int_distribution<long>(0, n - 1)(rng);
    long i = 0;
    MasterPosition chosen = p;
    MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
        if (i++ == pick) chosen = after;
    });
    return chosen;
}

// Every position met in `games` random games of at most `turns` turns.
inline std::vector<MasterPosition> randomGamePositions(int games, int turns, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<MasterPosition> out;
    for (int g = 0; g < games; ++g) {
        MasterPosition p = MasterPosition::opening(1 + g % 2, g % 3);
        for (int t = 0; t < turns && p.count(1) > 0 && p.count(2) > 0; ++t) {
            out.push_back(p);
            p = randomTurn(p, rng);
        }
    }
    return out;
}

// `white` and `black` pawns on random points, `toMove` to move.
inline MasterPosition randomPlacement(int white, int black, int toMove, int vela,
                                      std::mt19937& rng) {
    MasterPosition p;
    p.toMove = uint8_t(toMove);
    p.vela = uint8_t(vela);
    std::vector<int> points(MasterGeometry::kPoints);
    for (int i = 0; i < MasterGeometry::kPoints; ++i) points[i] = i;
    std::shuffle(points.begin(), points.end(), rng);
    for (int i = 0; i < white + black; ++i)
        (i < white ? p.white : p.black) |= MasterGeometry::bit(points[i]);
    return p;
}

#include "ai/master/MasterEndgames.h"

// The endgame tables, built once per test program in memory.
inline const MasterEndgames& builtEndgames() {
    static const MasterEndgames tables = [] {
        MasterEndgames t;
        t.build();
        return t;
    }();
    return tables;
}

// A random position of `pawns` pawns in all (each side at least one), white to move.
inline MasterPosition randomEndgame(int pawns, std::mt19937& rng) {
    const int white = std::uniform_int_distribution<int>(1, pawns - 1)(rng);
    return randomPlacement(white, pawns - white, 1, 0, rng);
}
