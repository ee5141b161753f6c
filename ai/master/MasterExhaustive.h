#pragma once
// A plain exhaustive search of endgames, to hold the endgame tables against:
// it shares nothing with their build but the rules' walker of turns.
//
// solve(p, horizon) is the value of p if the game ends within `horizon`
// turns under best play, found by trying every turn: a win when some turn
// leads to a loss of the other side (the fastest), a loss when every turn
// leads to a win of the other side (the slowest); nothing when the end lies
// further or never comes. Positions already solved are remembered in a
// cache of fixed size (a value found is exact, and serves every horizon at
// least its distance; an open position is remembered with the horizon it was
// open at), so a run over many positions costs what they share only once.
#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "ai/master/MasterEndgames.h"
#include "ai/master/MasterRules.h"

class MasterExhaustive {
public:
    explicit MasterExhaustive(int cacheBits = 20)
        : cache_(size_t{1} << cacheBits), mask_((uint64_t{1} << cacheBits) - 1) {}

    std::optional<EndgameValue> solve(const MasterPosition& p, int horizon) {
        const PointSet mine = p.mine(), theirs = p.theirs();
        if (!mine) return EndgameValue{EndgameValue::Kind::Loss, 0};
        Slot& slot = cache_[slotOf(mine, theirs)];
        if (slot.mine == mine && slot.theirs == theirs) {
            // A value further than the horizon is not one within it, and
            // taking it would let a slow win hide a faster one still open.
            if (slot.known)
                return slot.value.distance <= horizon ? std::optional(slot.value) : std::nullopt;
            if (slot.openAt >= horizon) return std::nullopt;
        }
        int turns = 0, bestWin = 1 << 20, worstLoss = -1;
        bool open = false;
        MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
            ++turns;
            if (horizon <= 0) return;
            if (bestWin == 1) return;  // nothing is faster
            const std::optional<EndgameValue> v = solve(after, horizon - 1);
            if (!v || v->kind == EndgameValue::Kind::Draw)
                open = true;
            else if (v->kind == EndgameValue::Kind::Loss)
                bestWin = std::min(bestWin, v->distance + 1);
            else
                worstLoss = std::max(worstLoss, v->distance + 1);
        });
        std::optional<EndgameValue> out;
        if (turns == 0)
            out = EndgameValue{EndgameValue::Kind::Loss, 0};
        else if (horizon <= 0)
            out = std::nullopt;
        else if (bestWin < (1 << 20))
            out = EndgameValue{EndgameValue::Kind::Win, bestWin};
        else if (!open)
            out = EndgameValue{EndgameValue::Kind::Loss, worstLoss};
        // The slot may have been taken by a deeper position meanwhile.
        Slot& s = cache_[slotOf(mine, theirs)];
        s.mine = mine;
        s.theirs = theirs;
        s.known = out.has_value();
        if (out) s.value = *out;
        s.openAt = out ? 0 : horizon;
        return out;
    }

private:
    struct Slot {
        PointSet mine = 0, theirs = 0;
        EndgameValue value;
        int openAt = -1;
        bool known = false;
    };
    size_t slotOf(PointSet mine, PointSet theirs) const {
        uint64_t h =
            mine * 0x9E3779B97F4A7C15ull ^ (theirs + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        return size_t(h & mask_);
    }
    std::vector<Slot> cache_;
    uint64_t mask_;
};
