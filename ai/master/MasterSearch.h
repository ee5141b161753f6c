#pragma once
// The master's search over complete turns: iterative deepening with
// alpha-beta (negamax) and null windows after the first turn, a transposition
// table, turns ordered by the table's best turn, then larger captures, then
// the killer turns of the ply, then the evaluation of the position reached
// and the history of first steps; positions where a capture is compulsory
// searched deeper; a node budget and a time budget, and a stop token.
// Positions with at most 4 or 5 pawns are read from the endgame tables when
// they are given.
//
// The search plays the game as the scene does: after every turn the vela
// master whose pawns have fallen to 5 or fewer loses the restriction; a
// player with no pawn or no move has lost; a position met again on the path
// is a draw.
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "ai/master/MasterEndgames.h"
#include "ai/master/MasterRules.h"

// Weights of the evaluation, in hundredths of a pawn, from the side to move;
// chosen with quillon-arena (docs/ai.md).
struct MasterWeights {
    int pawn = 100;
    int threat = 60;   // per own pawn that can capture now
    int exposed = 20;  // per opposing pawn that can capture when its turn comes
    int mobility = 5;  // per own pawn that can move at all
    int centre = 25;   // per own pawn on a point with diagonals
    int noise = 0;     // at most this much, keyed by position and seed
    friend bool operator==(const MasterWeights&, const MasterWeights&) = default;
};

// How the search orders and extends, beside the evaluation. The defaults are
// the master's; plain() is the search as it was before these were added, for
// measuring them in the arena ("Master(AI)/strong~plain").
struct MasterStyle {
    // After the first turn of a node, the others are searched with a null
    // window first, and again with the whole one only when they beat it.
    bool nullWindows = true;
    // Quiet turns of equal history ordered by the evaluation of the
    // position they reach (at depth 2 and more). Off: it saved under 1 % of
    // the nodes to a given depth and costs a fifth of the speed (docs/ai.md).
    bool orderByEvaluation = false;
    // A position whose side to move must capture is searched one turn
    // deeper, at most this many times on one path: captures answer captures
    // in chains, and a depth that stops inside one misjudges it.
    int chainExtensions = 2;
    static MasterStyle plain() { return {false, false, 0}; }
    friend bool operator==(const MasterStyle&, const MasterStyle&) = default;
};

struct MasterLimits {
    long nodes = 100000;                   // the search stops after about this many nodes...
    std::chrono::milliseconds time{2000};  // ...or this much time, whichever comes first
    int maxDepth = 64;
    // Varied play. At 0 or more the turn is picked among the root's turns
    // whose value is within this many hundredths of a pawn of the best (0:
    // the turns of exactly the best value), keyed by the seed and the
    // position, so a seed replays a game. Below 0 the first best turn found
    // is played. A won or lost position by force is never given a margin: a
    // slower win picked again and again might never end.
    int margin = -1;
};

struct MasterResult {
    std::vector<MasterStep> steps;  // the turn to play; empty when there is none
    int score = 0;                  // from the side to move
    int depth = 0;                  // last completed depth
    long nodes = 0;
    bool fromTables = false;  // chosen by the endgame tables
    bool stopped = false;     // the stop token fired
    int choices = 1;          // the turns the varied pick was made among
};

class MasterSearch {
public:
    static constexpr int kMate = 30000;  // a win in d turns scores kMate - d
    static constexpr int kMaxPly = 120;

    explicit MasterSearch(int tableBits = 20);

    MasterWeights weights;
    MasterStyle style;
    uint64_t seed = 0;                         // the noise's and the varied pick's key
    const MasterEndgames* endgames = nullptr;  // not owned; null plays without

    MasterResult search(const MasterPosition& root, const MasterLimits& limits,
                        std::stop_token stop = {});

    // The static value of a position, from the side to move.
    int evaluate(const MasterPosition& p) const;

    // Forgets the table and the history (a new game).
    void clear();

    // The rule the scene applies between turns: the vela master with 5 pawns
    // or fewer plays on without the restriction.
    static MasterPosition afterSurvey(MasterPosition p);

private:
    struct Entry {
        uint64_t key = 0;
        int16_t score = 0;
        int8_t depth = -128;
        uint8_t bound = 0;  // 1 exact, 2 lower, 3 upper
        uint32_t best = 0;  // low bits of the best child's key
    };
    struct Child {
        MasterPosition pos;
        uint64_t key = 0;
        int captured = 0;
        int first = 0;  // point * 8 + direction index of the turn's first step
        int order = 0;
        int steps = -1;  // index in rootSteps_, at the root only
    };

    int negamax(const MasterPosition& p, uint64_t key, int depth, int alpha, int beta, int ply,
                int extensions);
    void children(const MasterPosition& p, int ply, std::vector<Child>& out, bool keepSteps);
    bool outOfBudget();
    int tableScore(const EndgameValue& v, int ply) const;
    // One of `candidates` (indices into the root's children), keyed by the
    // seed and the root position.
    int pick(const std::vector<int>& candidates, uint64_t rootKey) const;

    std::vector<Entry> table_;
    uint64_t mask_ = 0;
    int history_[2][MasterGeometry::kPoints * 8]{};
    uint64_t killers_[kMaxPly + 1][2]{};
    std::vector<std::vector<Child>> plyChildren_;
    std::vector<std::vector<MasterStep>> rootSteps_;
    std::vector<uint64_t> path_;

    long nodes_ = 0;
    long nodeBudget_ = 0;
    bool aborted_ = false;
    bool mustFinish_ = false;
    bool stoppedByToken_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::stop_token stop_;
};
