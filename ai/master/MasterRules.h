#pragma once
// The rules of the board again, on point sets, for the master's search.
//
// A position at the start of a turn is two sets of points (bit row * 9 + col),
// the player to move and the vela master. The turns of that player are
// enumerated as the board plays them: every stopping point of a capture chain
// is a turn of its own, a pending choice between approach and withdrawal is
// two ways (naming the first pawn of the approach line or of the withdrawal
// line), a move without capture ends the turn, the vela master makes one move
// per turn and its captures take the first pawn of a line only. Nothing here
// clears the vela master when its pawns run low: the board does not either;
// that belongs to whoever plays the game (the search does it between turns).
//
// `MasterTurnState` is the same rules one step at a time, with the turn's
// state (the moving pawn, the points it has left, the last direction, a
// pending choice), for replaying and checking a turn step by step.
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

using PointSet = uint64_t;

namespace MasterGeometry {

inline constexpr int kCols = 9;
inline constexpr int kRows = 5;
inline constexpr int kPoints = kCols * kRows;
inline constexpr PointSet kAll = (PointSet{1} << kPoints) - 1;

constexpr int pointOf(int col, int row) {
    return row * kCols + col;
}
constexpr int colOf(int point) {
    return point % kCols;
}
constexpr int rowOf(int point) {
    return point / kCols;
}
constexpr PointSet bit(int point) {
    return PointSet{1} << point;
}
// Direction index k stands for the direction value 1 << k (N, NW, W, SW, S, SE, E, NE).
constexpr int oppositeIndex(int k) {
    return (k + 4) & 7;
}

struct Tables {
    // Per direction, the points that a line leaves in that direction.
    std::array<PointSet, 8> links{};
    // Per direction, the points that have a neighbour on the board that way.
    std::array<PointSet, 8> inside{};
    // The neighbour along a line, or -1.
    int8_t linked[kPoints][8]{};
    // The neighbour on the board whether or not a line joins them, or -1:
    // capture lines follow the grid, and a diagonal line only ever runs
    // through points that have diagonals.
    int8_t near[kPoints][8]{};
    // For a pawn on p moving in direction k: the target point along the
    // line, the point beyond it (approach) and the point behind p
    // (withdrawal), as one-point sets, empty where there is none.
    struct Ray {
        PointSet to = 0, beyond = 0, behind = 0;
    };
    Ray rays[kPoints][8]{};
};

const Tables& tables();

}  // namespace MasterGeometry

// One step of a turn: a move of the pawn on (col, row) in `direction`, or,
// with direction 0, the choice of the line holding the pawn on (col, row).
struct MasterStep {
    int8_t col = 0;
    int8_t row = 0;
    uint8_t direction = 0;
    friend bool operator==(const MasterStep&, const MasterStep&) = default;
};

// Turns are at most this long: every move of a chain but the first takes at
// least one of the 22 opposing pawns, and each may be followed by a choice.
inline constexpr int kMaxTurnSteps = 48;

struct MasterPosition {
    PointSet white = 0;
    PointSet black = 0;
    uint8_t toMove = 1;  // 1 white, 2 black
    uint8_t vela = 0;    // 0, or the player under the vela restriction

    PointSet pawns(int player) const { return player == 1 ? white : black; }
    PointSet mine() const { return pawns(toMove); }
    PointSet theirs() const { return pawns(3 - toMove); }
    int count(int player) const { return std::popcount(pawns(player)); }
    // The pawn value (0, 1, 2) on a point.
    int at(int col, int row) const;
    void set(int col, int row, int pawn);

    // The opening position, `first` to move.
    static MasterPosition opening(int first, int vela = 0);

    friend bool operator==(const MasterPosition&, const MasterPosition&) = default;
};

namespace MasterRules {

using namespace MasterGeometry;

// The line of `victims` pawns starting at `start` in direction k: the whole
// run, or its first pawn only when `whole` is false (a capture by the vela master).
inline PointSet captureLine(int start, int k, PointSet victims, bool whole) {
    const Tables& t = tables();
    PointSet line = bit(start);
    if (!whole) return line;
    for (int p = t.near[start][k]; p >= 0 && (victims & bit(p)); p = t.near[p][k]) line |= bit(p);
    return line;
}

// Per direction index k, the pawns of `mine` that capture by approach and by
// withdrawal moving that way (the board's capture bits); returns their union.
PointSet captureSets(PointSet mine, PointSet theirs, PointSet approach[8], PointSet withdrawal[8]);

// The pawns of `mine` that have a capturing move.
PointSet capturingPawns(PointSet mine, PointSet theirs);

// For the pawn on `p`: the direction indexes (as a bit set of 1 << k) in which
// it captures by approach and by withdrawal.
struct CaptureKinds {
    uint8_t approach = 0;
    uint8_t withdrawal = 0;
};
inline CaptureKinds captureKinds(int p, PointSet mine, PointSet theirs) {
    const Tables& t = tables();
    const PointSet empty = kAll & ~(mine | theirs);
    CaptureKinds c;
    for (int k = 0; k < 8; ++k) {
        const int to = t.linked[p][k];
        if (to < 0 || !(empty & bit(to))) continue;
        const int beyond = t.near[to][k];
        const int behind = t.near[p][oppositeIndex(k)];
        if (beyond >= 0 && (theirs & bit(beyond))) c.approach |= uint8_t(1u << k);
        if (behind >= 0 && (theirs & bit(behind))) c.withdrawal |= uint8_t(1u << k);
    }
    return c;
}

// Walks every complete turn of the player to move; calls
// visit(const MasterPosition& after, const MasterStep* steps, int count) with
// the position at the start of the next turn. Returns the number of turns.
template <class Visit>
class TurnWalker {
public:
    TurnWalker(const MasterPosition& start, Visit& visit) : start_(start), visit_(visit) {}

    long run() {
        const PointSet mine = start_.mine(), theirs = start_.theirs();
        const PointSet empty = kAll & ~(mine | theirs);
        const Tables& t = tables();
        PointSet approach[8], withdrawal[8];
        const PointSet capturing = captureSets(mine, theirs, approach, withdrawal);
        if (capturing) {
            for (PointSet rest = capturing; rest; rest &= rest - 1) {
                const int p = std::countr_zero(rest);
                const PointSet b = bit(p);
                for (int k = 0; k < 8; ++k) {
                    const bool a = approach[k] & b, w = withdrawal[k] & b;
                    if (a || w) captureMove(mine, theirs, p, t.linked[p][k], k, a, w, 0);
                }
            }
            return turns_;
        }
        for (PointSet rest = mine; rest; rest &= rest - 1) {
            const int p = std::countr_zero(rest);
            for (int k = 0; k < 8; ++k) {
                const int to = t.linked[p][k];
                if (to < 0 || !(empty & bit(to))) continue;
                steps_[0] = step(p, k);
                n_ = 1;
                stoppingPoint(mine ^ bit(p) ^ bit(to), theirs);
                n_ = 0;
            }
        }
        return turns_;
    }

private:
    static MasterStep step(int p, int k) {
        return {int8_t(colOf(p)), int8_t(rowOf(p)), uint8_t(1u << k)};
    }
    static MasterStep choice(int p) { return {int8_t(colOf(p)), int8_t(rowOf(p)), 0}; }

    void stoppingPoint(PointSet mine, PointSet theirs) {
        ++turns_;
        MasterPosition after;
        after.toMove = uint8_t(3 - start_.toMove);
        after.vela = start_.vela;
        if (start_.toMove == 1) {
            after.white = mine;
            after.black = theirs;
        } else {
            after.white = theirs;
            after.black = mine;
        }
        visit_(static_cast<const MasterPosition&>(after), static_cast<const MasterStep*>(steps_),
               n_);
    }

    // The moved pawn on `at` goes on capturing, never back to a point it has
    // left and never twice in a row in one direction; the vela master stops.
    void chain(PointSet mine, PointSet theirs, int at, PointSet left, int lastK) {
        if (start_.vela == start_.toMove) return;
        const Tables& t = tables();
        const PointSet open = kAll & ~(mine | theirs | left);
        // The capturing directions first, without branches, then the moves.
        unsigned approach = 0, withdrawal = 0;
        for (int k = 0; k < 8; ++k) {
            const Tables::Ray& r = t.rays[at][k];
            const bool step = (open & r.to) != 0;
            approach |= unsigned(step && (theirs & r.beyond)) << k;
            withdrawal |= unsigned(step && (theirs & r.behind)) << k;
        }
        const unsigned notLast = ~(1u << lastK);
        approach &= notLast;
        withdrawal &= notLast;
        for (unsigned dirs = approach | withdrawal; dirs; dirs &= dirs - 1) {
            const int k = std::countr_zero(dirs);
            captureMove(mine, theirs, at, t.linked[at][k], k, (approach >> k) & 1,
                        (withdrawal >> k) & 1, left);
        }
    }

    void captureMove(PointSet mine, PointSet theirs, int from, int to, int k, bool a, bool w,
                     PointSet left) {
        const Tables& t = tables();
        const bool whole = start_.vela != start_.toMove;
        steps_[n_++] = step(from, k);
        const PointSet moved = (mine & ~bit(from)) | bit(to);
        left |= bit(from);
        const int beyond = t.near[to][k];
        const int behind = t.near[from][oppositeIndex(k)];
        if (a && w) {
            for (int first : {beyond, behind}) {
                const int lineK = first == beyond ? k : oppositeIndex(k);
                const PointSet rest = theirs & ~captureLine(first, lineK, theirs, whole);
                steps_[n_++] = choice(first);
                stoppingPoint(moved, rest);
                chain(moved, rest, to, left, k);
                --n_;
            }
        } else {
            const PointSet line = a ? captureLine(beyond, k, theirs, whole)
                                    : captureLine(behind, oppositeIndex(k), theirs, whole);
            const PointSet rest = theirs & ~line;
            stoppingPoint(moved, rest);
            chain(moved, rest, to, left, k);
        }
        --n_;
    }

    const MasterPosition start_;
    Visit& visit_;
    MasterStep steps_[kMaxTurnSteps];
    int n_ = 0;
    long turns_ = 0;
};

template <class Visit>
long forEachTurn(const MasterPosition& start, Visit&& visit) {
    TurnWalker<std::remove_reference_t<Visit>> walker(start, visit);
    return walker.run();
}

inline long countTurns(const MasterPosition& start) {
    auto none = [](const MasterPosition&, const MasterStep*, int) {};
    return forEachTurn(start, none);
}

// The pawns of `mine` that have an empty point along one of their lines.
PointSet movablePawns(PointSet mine, PointSet theirs);

// Whether the player to move has any move at all.
inline bool hasMove(const MasterPosition& p) {
    return movablePawns(p.mine(), p.theirs()) != 0;
}

}  // namespace MasterRules

// A turn in progress, one step at a time, with the board's acceptance:
// `move` and `choose` answer false and change nothing when the board would
// refuse the step; `pass` ends the turn when the board's switchPlayer would.
class MasterTurnState {
public:
    explicit MasterTurnState(const MasterPosition& start);

    bool move(int col, int row, uint8_t direction);
    bool choose(int col, int row);
    bool play(const MasterStep& s) {
        return s.direction == 0 ? choose(s.col, s.row) : move(s.col, s.row, s.direction);
    }
    bool pass();

    // Pawns now, with the player still to move (before `pass`).
    const MasterPosition& position() const { return pos_; }
    int moves() const { return moves_; }
    bool pending() const { return pending_; }
    uint8_t lastDirection() const { return lastK_ < 0 ? 0 : uint8_t(1u << lastK_); }
    PointSet left() const { return left_; }

private:
    MasterPosition pos_;
    int moving_ = -1;  // the point of the pawn that moved in this turn
    PointSet left_ = 0;
    int lastK_ = -1;
    int moves_ = 0;
    bool quiet_ = false;    // the turn began with a move without capture
    bool pending_ = false;  // a choice between two lines waits
    PointSet approachLine_ = 0, withdrawalLine_ = 0;
};
