#include "ai/master/MasterSearch.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "ai/master/MasterHash.h"

using namespace MasterGeometry;

namespace {

// Capture turns are followed this many turns past the nominal depth: a
// position where the side to move can capture is not quiet, and its value
// before those captures says little.
constexpr int kCaptureExtension = 2;
// Beyond the mate scores (30000 at most), yet it can be negated and still fits the table's 16-bit
// score.
constexpr int kInfinity = 32000;
constexpr uint8_t kExact = 1, kLower = 2, kUpper = 3;

PointSet diagonalPoints() {
    PointSet s = 0;
    for (int p = 0; p < kPoints; ++p)
        if ((colOf(p) + rowOf(p)) % 2 == 0) s |= bit(p);
    return s;
}
const PointSet kDiagonals = diagonalPoints();

// The search finds a loss at ply 120 at the latest, a score of 29880 in size, so the band past
// 29000 holds it.
bool isMate(int score) {
    return score > MasterSearch::kMate - 1000 || score < -MasterSearch::kMate + 1000;
}

// Mate scores count turns from the root; the table keeps them from the node.
int toTable(int score, int ply) {
    // A loss at ply 7 scores -29993; the node at ply 5 stores -29998, lost in 2 turns. Met again
    // at ply 3 it reads back as -29995, a loss at ply 5.
    if (score > MasterSearch::kMate - 1000) return score + ply;
    if (score < -MasterSearch::kMate + 1000) return score - ply;
    return score;
}
int fromTable(int score, int ply) {
    if (score > MasterSearch::kMate - 1000) return score - ply;
    if (score < -MasterSearch::kMate + 1000) return score + ply;
    return score;
}

}  // namespace

// The slot count is a power of two, so `mask_` can pick a slot from the low bits of a key. Each
// ply has its own child list because a node is still walking its list while deeper nodes fill
// theirs.
MasterSearch::MasterSearch(int tableBits)
    : table_(size_t{1} << tableBits),
      mask_((uint64_t{1} << tableBits) - 1),
      plyChildren_(kMaxPly + 1) {}

// Stored scores depend on `weights` and `seed`, which are not part of the key: clear after
// changing either.
void MasterSearch::clear() {
    std::fill(table_.begin(), table_.end(), Entry{});
    std::fill(&history_[0][0], &history_[0][0] + 2 * kPoints * 8, 0);
    std::fill(&killers_[0][0], &killers_[0][0] + (kMaxPly + 1) * 2, 0);
}

MasterPosition MasterSearch::afterSurvey(MasterPosition p) {
    if (p.vela != 0 && p.count(p.vela) <= 5) p.vela = 0;
    return p;
}

int MasterSearch::evaluate(const MasterPosition& p) const {
    const PointSet mine = p.mine(), theirs = p.theirs();
    const MasterWeights& w = weights;
    int score = w.pawn * (std::popcount(mine) - std::popcount(theirs));
    score += w.threat * std::popcount(MasterRules::capturingPawns(mine, theirs));
    score -= w.exposed * std::popcount(MasterRules::capturingPawns(theirs, mine));
    score += w.mobility * (std::popcount(MasterRules::movablePawns(mine, theirs)) -
                           std::popcount(MasterRules::movablePawns(theirs, mine)));
    score += w.centre * (std::popcount(mine & kDiagonals) - std::popcount(theirs & kDiagonals));
    if (w.noise > 0) {
        // The noise is a function of position and seed, so a position gets the same value each
        // time it is evaluated; the 24 high bits kept are reduced to 0..noise.
        const uint64_t h = (MasterHash::of(p) ^ seed) * 0x9E3779B97F4A7C15ull;
        score += static_cast<int>((h >> 40) % uint64_t(w.noise + 1));
    }
    return score;
}

// Adding the ply makes a nearer win score higher: a win 4 turns away, seen at ply 3, gives 29993,
// and a loss at that distance -29993.
int MasterSearch::tableScore(const EndgameValue& v, int ply) const {
    switch (v.kind) {
        case EndgameValue::Kind::Win:
            return kMate - (ply + v.distance);
        case EndgameValue::Kind::Loss:
            return -(kMate - (ply + v.distance));
        case EndgameValue::Kind::Draw:
            break;
    }
    return 0;
}

int MasterSearch::pick(const std::vector<int>& candidates, uint64_t rootKey) const {
    // splitmix64 of the seed and the position: the noise uses the seed
    // another way, so the two do not move together.
    uint64_t z = seed ^ (rootKey * 0xD1B54A32D192ED03ull) ^ 0x5851F42D4C957F2Dull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return candidates[z % candidates.size()];
}

bool MasterSearch::outOfBudget() {
    if (aborted_) return true;
    // The token and the clock are read once in 256 nodes, so a search can run a little past its
    // node budget. Once set, `aborted_` stays set while the recursion unwinds.
    if ((nodes_ & 255) != 0) return false;
    if (stop_.stop_requested()) aborted_ = stoppedByToken_ = true;
    // The first iteration always completes (unless stopped): it is cheap,
    // and without it there is no turn to play.
    if (mustFinish_) return aborted_;
    if (nodes_ >= nodeBudget_) aborted_ = true;
    if (std::chrono::steady_clock::now() >= deadline_) aborted_ = true;
    return aborted_;
}

void MasterSearch::children(const MasterPosition& p, int ply, std::vector<Child>& out,
                            bool keepSteps) {
    out.clear();
    if (keepSteps) rootSteps_.clear();
    const int before = std::popcount(p.theirs());
    MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep* steps, int n) {
        Child c;
        c.pos = afterSurvey(after);
        c.key = MasterHash::of(c.pos);
        // The side to move has changed in `after`, so its `mine` are the pawns that were `theirs`
        // before the turn.
        c.captured = before - std::popcount(after.mine());
        c.first = pointOf(steps[0].col, steps[0].row) * 8 +
                  std::countr_zero(unsigned(steps[0].direction));
        if (keepSteps) {
            c.steps = static_cast<int>(rootSteps_.size());
            // The steps are copied because the walker goes on rewriting its array. The child
            // carries the index, so sorting and removing children does not lose its turn.
            rootSteps_.emplace_back(steps, steps + n);
        }
        out.push_back(c);
    });
    // Turns that reach the same position are one child (the first found).
    std::stable_sort(out.begin(), out.end(),
                     [](const Child& a, const Child& b) { return a.key < b.key; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Child& a, const Child& b) { return a.key == b.key; }),
              out.end());
    (void)ply;
}

int MasterSearch::negamax(const MasterPosition& p, uint64_t key, int depth, int alpha, int beta,
                          int ply, int extensions) {
    ++nodes_;
    if (outOfBudget()) return 0;
    const PointSet mine = p.mine(), theirs = p.theirs();
    if (!mine) return -(kMate - ply);
    if (endgames && p.vela == 0 && std::popcount(mine | theirs) <= endgames->pawns()) {
        if (const auto v = endgames->probe(mine, theirs)) return tableScore(*v, ply);
    }
    for (size_t i = path_.size(); i-- > 0;) {
        if (path_[i] == key) return 0;
    }

    Entry& e = table_[key & mask_];
    uint32_t ttBest = 0;
    if (e.key == key) {
        ttBest = e.best;
        if (e.depth >= depth) {
            const int s = fromTable(e.score, ply);
            if (e.bound == kExact) return s;
            if (e.bound == kLower && s >= beta) return s;
            if (e.bound == kUpper && s <= alpha) return s;
        }
    }

    const bool mustCapture = MasterRules::capturingPawns(mine, theirs) != 0;
    if (depth <= 0 && (!mustCapture || depth <= -kCaptureExtension)) return evaluate(p);
    // Inside a chain of captures one turn more, a few times per path.
    int childDepth = depth - 1;
    if (mustCapture && depth >= 1 && extensions < style.chainExtensions) {
        childDepth = depth;
        ++extensions;
    }
    if (ply >= kMaxPly) return evaluate(p);

    std::vector<Child>& kids = plyChildren_[ply];
    children(p, ply, kids, false);
    if (kids.empty()) return -(kMate - ply);  // no move: the side gives up

    const int colour = p.toMove - 1;
    const uint64_t* killers = killers_[ply];
    const bool byEvaluation = style.orderByEvaluation && depth >= 2;
    for (Child& c : kids) {
        c.order = c.captured << 20;
        if (ttBest && uint32_t(c.key) == ttBest) c.order = 1 << 30;
        if (c.key == killers[0] || c.key == killers[1]) c.order += 1 << 19;
        if (byEvaluation) {
            // The history first, then the position reached, seen from the
            // other side: its lower value first.
            const int v = std::clamp((2048 - evaluate(c.pos)) >> 4, 0, 255);
            c.order += (std::min(history_[colour][c.first], (1 << 11) - 1) << 8) + v;
        } else {
            c.order += std::min(history_[colour][c.first], (1 << 19) - 1);
        }
    }
    std::stable_sort(kids.begin(), kids.end(),
                     [](const Child& a, const Child& b) { return a.order > b.order; });

    path_.push_back(key);
    const int alphaIn = alpha;
    int best = -kInfinity;
    uint32_t bestKey = 0;
    bool first = true;
    for (const Child& c : kids) {
        int s;
        if (first || !style.nullWindows) {
            s = -negamax(c.pos, c.key, childDepth, -beta, -alpha, ply + 1, extensions);
        } else {
            s = -negamax(c.pos, c.key, childDepth, -alpha - 1, -alpha, ply + 1, extensions);
            if (!aborted_ && s > alpha && s < beta)
                s = -negamax(c.pos, c.key, childDepth, -beta, -alpha, ply + 1, extensions);
        }
        first = false;
        if (aborted_) break;
        if (s > best) {
            best = s;
            bestKey = uint32_t(c.key);
        }
        if (s > alpha) alpha = s;
        if (alpha >= beta) {
            uint64_t* k = killers_[ply];
            if (k[0] != c.key) {
                k[1] = k[0];
                k[0] = c.key;
            }
            if (c.captured == 0)
                history_[colour][c.first] += std::max(depth, 1) * std::max(depth, 1);
            break;
        }
    }
    path_.pop_back();
    if (aborted_) return 0;

    e.key = key;
    e.score = static_cast<int16_t>(toTable(best, ply));
    e.depth = static_cast<int8_t>(std::clamp(depth, -100, 100));
    e.bound = best <= alphaIn ? kUpper : best >= beta ? kLower : kExact;
    e.best = bestKey;
    return best;
}

MasterResult MasterSearch::search(const MasterPosition& start, const MasterLimits& limits,
                                  std::stop_token stop) {
    MasterResult result;
    // The root is what the board enforces now; the survey applies from the
    // next turn on, as the scene's applies it after every board update.
    const MasterPosition root = start;
    nodes_ = 0;
    aborted_ = stoppedByToken_ = false;
    stop_ = stop;
    deadline_ = std::chrono::steady_clock::now() + limits.time;
    path_.clear();

    std::vector<Child> rootKids;
    children(root, 0, rootKids, true);
    if (rootKids.empty()) return result;

    const int pawns = std::popcount(root.white | root.black);
    if (endgames && root.vela == 0 && pawns <= endgames->pawns() && endgames->ready()) {
        // The opponent's value after each turn: win as fast, lose as slowly as possible.
        const Child* best = nullptr;
        int bestScore = -kInfinity;
        for (const Child& c : rootKids) {
            int s;
            if (!c.pos.mine()) {
                s = kMate - 1;
            } else if (const auto v = endgames->probe(c.pos)) {
                s = -tableScore(*v, 1);
            } else {
                continue;
            }
            if (s > bestScore || (s == bestScore && c.captured > best->captured)) {
                bestScore = s;
                best = &c;
            }
        }
        if (best) {
            if (limits.margin >= 0) {
                // The tables' values are exact: the turns as good as the best
                // (the same value and as many pawns taken) are equal choices.
                std::vector<int> equal;
                for (size_t i = 0; i < rootKids.size(); ++i) {
                    const Child& c = rootKids[i];
                    if (c.captured != best->captured) continue;
                    const std::optional<EndgameValue> v =
                        c.pos.mine() ? endgames->probe(c.pos) : std::nullopt;
                    const int s = !c.pos.mine() ? kMate - 1 : v ? -tableScore(*v, 1) : -kInfinity;
                    if (s == bestScore) equal.push_back(int(i));
                }
                best = &rootKids[pick(equal, MasterHash::of(root))];
                result.choices = int(equal.size());
            }
            result.steps = rootSteps_[best->steps];
            result.score = bestScore;
            result.fromTables = true;
            result.depth = 1;
            return result;
        }
    }

    const uint64_t rootKey = MasterHash::of(root);
    const int colour = root.toMove - 1;
    int bestIndex = 0;
    std::vector<int> order(rootKids.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Child &x = rootKids[a], &y = rootKids[b];
        if (x.captured != y.captured) return x.captured > y.captured;
        return history_[colour][x.first] > history_[colour][y.first];
    });
    bestIndex = order[0];

    // Varied play widens the root's window by the margin below the best so
    // far: every turn within the margin of the best gets its exact value,
    // the others fail low as before. The plain search keeps its window.
    const bool varied = limits.margin >= 0;
    std::vector<std::pair<int, int>> exact, iterationExact;  // (child, value)
    for (int depth = 1; depth <= limits.maxDepth; ++depth) {
        mustFinish_ = depth == 1;
        nodeBudget_ = limits.nodes;
        if (depth > 1 && (nodes_ >= limits.nodes || std::chrono::steady_clock::now() >= deadline_))
            break;
        int alpha = -kInfinity;
        int iterationBest = -1, iterationScore = -kInfinity;
        iterationExact.clear();
        path_.assign(1, rootKey);
        for (int idx : order) {
            const Child& c = rootKids[idx];
            const int lower = varied ? std::max(alpha - limits.margin - 1, -kInfinity) : alpha;
            int s;
            if (iterationBest < 0 || !style.nullWindows) {
                s = -negamax(c.pos, c.key, depth - 1, -kInfinity, -lower, 1, 0);
            } else {
                // A turn that cannot beat the window's floor needs no exact value.
                s = -negamax(c.pos, c.key, depth - 1, -lower - 1, -lower, 1, 0);
                if (!aborted_ && s > lower)
                    s = -negamax(c.pos, c.key, depth - 1, -kInfinity, -lower, 1, 0);
            }
            if (aborted_) break;
            if (varied && s > lower) iterationExact.emplace_back(idx, s);
            if (s > iterationScore) {
                iterationScore = s;
                iterationBest = idx;
            }
            if (s > alpha) alpha = s;
        }
        if (stoppedByToken_) break;
        if (aborted_) {
            // A better first turn found before the stop is still better than
            // the last iteration's: it was searched to the full new depth.
            if (iterationBest >= 0 && iterationBest != bestIndex) {
                bestIndex = iterationBest;
                result.score = iterationScore;
                exact = iterationExact;
            }
            break;
        }
        aborted_ = false;
        bestIndex = iterationBest;
        result.score = iterationScore;
        result.depth = depth;
        exact.swap(iterationExact);
        // The best first next time, the others in their order.
        std::stable_partition(order.begin(), order.end(), [&](int i) { return i == bestIndex; });
        if (isMate(iterationScore) && iterationScore > 0 && kMate - iterationScore <= depth) break;
        if (iterationScore < 0 && isMate(iterationScore) && kMate + iterationScore <= depth) break;
    }
    if (varied && !exact.empty()) {
        const int margin = isMate(result.score) ? 0 : limits.margin;
        std::vector<int> near;
        for (const auto& [idx, s] : exact)
            if (s >= result.score - margin) near.push_back(idx);
        // In the children's order (by key), not the search's, so that the
        // pick depends on the position and the seed alone.
        std::sort(near.begin(), near.end());
        if (!near.empty()) {
            bestIndex = pick(near, rootKey);
            result.choices = int(near.size());
        }
    }
    result.steps = rootSteps_[rootKids[bestIndex].steps];
    result.nodes = nodes_;
    result.stopped = stoppedByToken_;
    path_.clear();
    return result;
}
