/*
 * Applies the rules of the game to sets of points held as bits. The geometry tables are computed
 * at compile time, and the set functions shift whole pawn sets through them to find captures and
 * moves for all pawns at once. MasterTurnState plays a turn in steps: move() comes first, choose()
 * must follow when a step could capture both ways, further capturing moves may follow, and pass()
 * hands the turn over.
 */
#include "ai/master/MasterRules.h"

namespace MasterGeometry {

namespace {

// Opposite directions are four apart: 2 steps one column down and 6 one column up, with the row
// unchanged. The order must match the bits of a direction byte, since move() takes the bit's index
// as k.
constexpr int kColStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The board's link map: orthogonal lines everywhere, diagonals from the points
// whose column + row is even, none off the board.
constexpr bool hasLine(int col, int row, int k) {
    const int c = col + kColStep[k], r = row + kRowStep[k];
    if (c < 0 || c >= kCols || r < 0 || r >= kRows) return false;
    const bool diagonal = kColStep[k] != 0 && kRowStep[k] != 0;
    return !diagonal || (col + row) % 2 == 0;
}

constexpr Tables build() {
    Tables t{};
    for (int p = 0; p < kPoints; ++p) {
        const int col = colOf(p), row = rowOf(p);
        for (int k = 0; k < 8; ++k) {
            const int c = col + kColStep[k], r = row + kRowStep[k];
            const bool on = c >= 0 && c < kCols && r >= 0 && r < kRows;
            t.near[p][k] = on ? int8_t(pointOf(c, r)) : int8_t(-1);
            if (on) t.inside[k] |= bit(p);
            t.linked[p][k] = hasLine(col, row, k) ? int8_t(pointOf(c, r)) : int8_t(-1);
            if (hasLine(col, row, k)) t.links[k] |= bit(p);
        }
    }
    // A second pass, because a ray reads near[] of the point it leads to, which may come later in
    // the first loop.
    for (int p = 0; p < kPoints; ++p) {
        for (int k = 0; k < 8; ++k) {
            const int to = t.linked[p][k];
            if (to < 0) continue;
            const int beyond = t.near[to][k], behind = t.near[p][oppositeIndex(k)];
            t.rays[p][k].to = bit(to);
            t.rays[p][k].beyond = beyond >= 0 ? bit(beyond) : 0;
            t.rays[p][k].behind = behind >= 0 ? bit(behind) : 0;
        }
    }
    return t;
}

constexpr Tables kTables = build();

}  // namespace

const Tables& tables() {
    return kTables;
}

}  // namespace MasterGeometry

using namespace MasterGeometry;

int MasterPosition::at(int col, int row) const {
    const PointSet b = bit(pointOf(col, row));
    return (white & b) ? 1 : (black & b) ? 2 : 0;
}

void MasterPosition::set(int col, int row, int pawn) {
    const PointSet b = bit(pointOf(col, row));
    white &= ~b;
    black &= ~b;
    if (pawn == 1) white |= b;
    if (pawn == 2) black |= b;
}

MasterPosition MasterPosition::opening(int first, int vela) {
    // The middle row alternates the colours around an empty point in column 4.
    static constexpr int kRow2[9] = {1, 2, 1, 2, 0, 1, 2, 1, 2};
    MasterPosition p;
    for (int col = 0; col < kCols; ++col) {
        p.set(col, 0, 2);
        p.set(col, 1, 2);
        p.set(col, 2, kRow2[col]);
        p.set(col, 3, 1);
        p.set(col, 4, 1);
    }
    p.toMove = uint8_t(first);
    p.vela = uint8_t(vela);
    return p;
}

namespace MasterRules {

namespace {

// The distance in bits between a point and its neighbour: direction 5, one column and one row up,
// gives kCols + 1, and direction 1 gives the negative of that.
constexpr int offset(int k) {
    constexpr int kColStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    return kRowStep[k] * kCols + kColStep[k];
}

// The points one step in direction k from the points of `set` that have a
// neighbour there (`from` says which points may step).
constexpr PointSet shift(PointSet set, int k, PointSet from) {
    const int o = offset(k);
    // Masking before the shift matters: without it a pawn in the last column moved one column up
    // would land in the first column of the next row.
    set &= from;
    return o > 0 ? set << o : set >> -o;
}

}  // namespace

// Fills approach[k] and withdrawal[k] with the pawns that capture that way by stepping in
// direction k, and returns their union. It works backwards, shifting targets towards the pawn. For
// a pawn on (2,2) and k = 6 with (3,2) empty, an opposing pawn on (4,2) shifted back twice lands
// on (2,2), giving an approach; one on (1,2) shifted forward once lands there too, giving a
// withdrawal.
PointSet captureSets(PointSet mine, PointSet theirs, PointSet approach[8], PointSet withdrawal[8]) {
    const auto& links = tables().links;
    const auto& inside = tables().inside;
    const PointSet empty = kAll & ~(mine | theirs);
    PointSet capturing = 0;
    for (int k = 0; k < 8; ++k) {
        const int back = oppositeIndex(k);
        // p + d is empty along a line from p.
        const PointSet canStep = mine & shift(empty, back, links[back]);
        // Approach: p + 2d holds an opposing pawn; withdrawal: p - d does.
        approach[k] = canStep & shift(shift(theirs, back, inside[back]), back, inside[back]);
        withdrawal[k] = canStep & shift(theirs, k, inside[k]);
        capturing |= approach[k] | withdrawal[k];
    }
    return capturing;
}

PointSet capturingPawns(PointSet mine, PointSet theirs) {
    PointSet approach[8], withdrawal[8];
    return captureSets(mine, theirs, approach, withdrawal);
}

PointSet movablePawns(PointSet mine, PointSet theirs) {
    const auto& links = tables().links;
    const PointSet empty = kAll & ~(mine | theirs);
    PointSet movable = 0;
    for (int k = 0; k < 8; ++k)
        movable |= mine & shift(empty, oppositeIndex(k), links[oppositeIndex(k)]);
    return movable;
}

}  // namespace MasterRules

// --- One step at a time -------------------------------------------------------------

MasterTurnState::MasterTurnState(const MasterPosition& start) : pos_(start) {}

// Plays one step if the rules allow it; every refusal comes before the first change, so false
// leaves the state as it was. The direction must be a single bit. Nothing more is accepted while a
// choice is pending or after a step without capture, which leaves only pass().
bool MasterTurnState::move(int col, int row, uint8_t direction) {
    if (pending_ || quiet_ || !std::has_single_bit(unsigned(direction))) return false;
    if (col < 0 || col >= kCols || row < 0 || row >= kRows) return false;
    const int k = std::countr_zero(unsigned(direction));
    const int from = pointOf(col, row);
    const PointSet mine = pos_.mine(), theirs = pos_.theirs();
    if (!(mine & bit(from))) return false;
    const Tables& t = tables();
    const int to = t.linked[from][k];
    // left_ holds the points the pawn has stood on this turn, its starting point included, and
    // none of them may be entered again.
    if (to < 0 || ((mine | theirs) & bit(to)) || (left_ & bit(to))) return false;
    const MasterRules::CaptureKinds kinds = MasterRules::captureKinds(from, mine, theirs);
    const bool a = kinds.approach & direction, w = kinds.withdrawal & direction;
    if (moves_ > 0) {
        // A further step must be made by the same pawn, must capture and may not repeat the last
        // direction. The vela master gets no further step at all.
        if (pos_.vela == pos_.toMove || from != moving_ || k == lastK_ || !(a || w)) return false;
    } else if (!(a || w) && MasterRules::capturingPawns(mine, theirs)) {
        return false;  // capturing is compulsory
    }

    const bool whole = pos_.vela != pos_.toMove;
    const int beyond = t.near[to][k];
    const int behind = t.near[from][oppositeIndex(k)];
    PointSet taken = 0;
    if (a && w) {
        // The pawn moves now but nothing is taken yet: both lines are kept, worked out from the
        // pawns before the step, until choose() names one.
        pending_ = true;
        approachLine_ = MasterRules::captureLine(beyond, k, theirs, whole);
        withdrawalLine_ = MasterRules::captureLine(behind, oppositeIndex(k), theirs, whole);
    } else if (a) {
        taken = MasterRules::captureLine(beyond, k, theirs, whole);
    } else if (w) {
        taken = MasterRules::captureLine(behind, oppositeIndex(k), theirs, whole);
    } else {
        quiet_ = true;
    }
    PointSet& own = pos_.toMove == 1 ? pos_.white : pos_.black;
    PointSet& other = pos_.toMove == 1 ? pos_.black : pos_.white;
    own = (own & ~bit(from)) | bit(to);
    other &= ~taken;
    left_ |= bit(from);
    moving_ = to;
    lastK_ = k;
    ++moves_;
    return true;
}

// Settles a pending capture; any point of a line selects the whole line. The lines cannot overlap,
// as they run away from the step on opposite sides: for a step from (2,2) to (3,2) the approach
// line starts at (4,2) and the withdrawal line at (1,2).
bool MasterTurnState::choose(int col, int row) {
    if (!pending_ || col < 0 || col >= kCols || row < 0 || row >= kRows) return false;
    const PointSet named = bit(pointOf(col, row));
    PointSet line = 0;
    if (approachLine_ & named)
        line = approachLine_;
    else if (withdrawalLine_ & named)
        line = withdrawalLine_;
    else
        return false;
    PointSet& other = pos_.toMove == 1 ? pos_.black : pos_.white;
    other &= ~line;
    pending_ = false;
    approachLine_ = withdrawalLine_ = 0;
    return true;
}

// Ends the turn, which needs at least one step and no open choice. Everything remembered about the
// moving pawn is reset, so the next player starts with all pawns and points available.
bool MasterTurnState::pass() {
    if (moves_ == 0 || pending_) return false;
    pos_.toMove = uint8_t(3 - pos_.toMove);
    moving_ = -1;
    left_ = 0;
    lastK_ = -1;
    moves_ = 0;
    quiet_ = false;
    return true;
}
