// The master's search: its turns are the board's, its wins are the tables'
// wins, it keeps to its budgets and its stop token, and it repeats itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "ai/master/MasterCheck.h"
#include "ai/master/MasterSearch.h"
#include "tests/ai_master/MasterFixtures.h"

namespace {

MasterLimits budget(long nodes) {
    MasterLimits l;
    l.nodes = nodes;
    l.time = std::chrono::milliseconds(60000);
    return l;
}

// Plays `steps` on a board holding `p` and answers the position after the
// turn (player switched), or nothing when the board refuses a step or the end.
std::optional<MasterPosition> playedOnBoard(const MasterPosition& p,
                                            const std::vector<MasterStep>& steps) {
    Board b = boardOf(p);
    for (const MasterStep& s : steps)
        if (b.move(s.col, s.row, s.direction) != 0) return std::nullopt;
    const int before = b.currentPlayer;
    b.switchPlayer();
    if (b.currentPlayer == before) return std::nullopt;
    MasterPosition after = masterPositionOf(b);
    return after;
}

TEST(MasterSearch, PlaysTurnsTheBoardAccepts) {
    MasterSearch search(16);
    int played = 0;
    for (const MasterPosition& p : randomGamePositions(6, 40, 31)) {
        const MasterResult r = search.search(p, budget(3000));
        if (!MasterRules::hasMove(p)) {
            EXPECT_TRUE(r.steps.empty());
            continue;
        }
        ASSERT_FALSE(r.steps.empty());
        const std::optional<MasterPosition> after = playedOnBoard(p, r.steps);
        ASSERT_TRUE(after.has_value());
        ++played;
    }
    EXPECT_GT(played, 100);
}

// Without the tables, the search finds the tables' short wins, and its
// turn leads to a position the tables call a loss one turn shorter.
TEST(MasterSearch, FindsTheShortestWinsTheTablesKnow) {
    const MasterEndgames& tables = builtEndgames();
    std::mt19937 rng(41);
    int checked = 0;
    for (int i = 0; i < 4000 && checked < 60; ++i) {
        const MasterPosition p = randomEndgame(3 + i % 2, rng);
        const EndgameValue v = *tables.probe(p);
        if (v.kind != EndgameValue::Kind::Win || v.distance > 5) continue;
        MasterSearch search(16);
        const MasterResult r = search.search(p, budget(200000));
        EXPECT_EQ(r.score, MasterSearch::kMate - v.distance) << "position " << i;
        const std::optional<MasterPosition> after = playedOnBoard(p, r.steps);
        ASSERT_TRUE(after.has_value());
        if (after->mine()) {
            EXPECT_EQ(*tables.probe(*after),
                      (EndgameValue{EndgameValue::Kind::Loss, v.distance - 1}))
                << "position " << i;
        } else {
            EXPECT_EQ(v.distance, 1);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 60);
}

// With the tables, the turn played keeps the table's value: a win goes on
// as fast, a loss as slowly as the tables allow, a draw stays a draw.
TEST(MasterSearch, PlaysFromTheTables) {
    const MasterEndgames& tables = builtEndgames();
    std::mt19937 rng(43);
    MasterSearch search(16);
    search.endgames = &tables;
    for (int i = 0; i < 300; ++i) {
        const MasterPosition p = randomEndgame(2 + i % 3, rng);
        const EndgameValue v = *tables.probe(p);
        const MasterResult r = search.search(p, budget(1000));
        if (v.kind == EndgameValue::Kind::Loss && v.distance == 0) {
            EXPECT_TRUE(r.steps.empty());
            continue;
        }
        EXPECT_TRUE(r.fromTables);
        const std::optional<MasterPosition> after = playedOnBoard(p, r.steps);
        ASSERT_TRUE(after.has_value());
        if (!after->mine()) {
            EXPECT_EQ(v, (EndgameValue{EndgameValue::Kind::Win, 1}));
            continue;
        }
        const EndgameValue next = *tables.probe(*after);
        switch (v.kind) {
            case EndgameValue::Kind::Win:
                EXPECT_EQ(next, (EndgameValue{EndgameValue::Kind::Loss, v.distance - 1}));
                break;
            case EndgameValue::Kind::Loss:
                EXPECT_EQ(next, (EndgameValue{EndgameValue::Kind::Win, v.distance - 1}));
                break;
            case EndgameValue::Kind::Draw:
                EXPECT_EQ(next.kind, EndgameValue::Kind::Draw);
                break;
        }
    }
}

TEST(MasterSearch, KeepsToItsNodeBudgetAndRepeatsItself) {
    const std::vector<MasterPosition> positions = randomGamePositions(2, 30, 5);
    for (size_t i = 0; i < positions.size(); i += 7) {
        for (long nodes : {2000L, 20000L}) {
            MasterSearch a(16), b(16);
            const MasterResult ra = a.search(positions[i], budget(nodes));
            const MasterResult rb = b.search(positions[i], budget(nodes));
            EXPECT_EQ(ra.steps, rb.steps);
            EXPECT_EQ(ra.score, rb.score);
            EXPECT_EQ(ra.nodes, rb.nodes);
            EXPECT_GE(ra.depth, 1);
            // Checked every 256 nodes; the first iteration always completes.
            if (ra.depth > 1) {
                EXPECT_LE(ra.nodes, nodes + 256) << i;
            }
        }
    }
}

TEST(MasterSearch, StopsWhenAskedAndStillAnswersALegalTurn) {
    const MasterPosition p = randomGamePositions(1, 12, 9).back();
    std::stop_source stop;
    stop.request_stop();
    MasterSearch search(16);
    const MasterResult r = search.search(p, budget(100000000), stop.get_token());
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(r.nodes, 1000);
    ASSERT_FALSE(r.steps.empty());
    EXPECT_TRUE(playedOnBoard(p, r.steps).has_value());
}

TEST(MasterSearch, TheVelaMasterLosesTheRestrictionAtFivePawns) {
    std::mt19937 rng(4);
    struct Case {
        int masterPawns;
        int velaAfter;
    };
    for (const Case& c : {Case{7, 1}, Case{6, 1}, Case{5, 0}, Case{2, 0}}) {
        const MasterPosition p = randomPlacement(c.masterPawns, 8, 2, 1, rng);
        EXPECT_EQ(MasterSearch::afterSurvey(p).vela, c.velaAfter) << c.masterPawns;
    }
}

// The rules do not depend on colour, and the board looks the same mirrored:
// neither may change the evaluation.
TEST(MasterSearch, EvaluationIgnoresColourAndMirrors) {
    MasterSearch search;
    for (const MasterPosition& p : randomGamePositions(3, 30, 13)) {
        MasterPosition swapped = p;
        std::swap(swapped.white, swapped.black);
        swapped.toMove = uint8_t(3 - p.toMove);
        MasterPosition mirrored;
        mirrored.toMove = p.toMove;
        for (int r = 0; r < MasterGeometry::kRows; ++r)
            for (int c = 0; c < MasterGeometry::kCols; ++c)
                mirrored.set(MasterGeometry::kCols - 1 - c, r, p.at(c, r));
        EXPECT_EQ(search.evaluate(swapped), search.evaluate(p));
        EXPECT_EQ(search.evaluate(mirrored), search.evaluate(p));
    }
}

}  // namespace

namespace {

MasterLimits fixedDepth(int depth, int margin) {
    MasterLimits l = budget(1L << 40);
    l.maxDepth = depth;
    l.margin = margin;
    return l;
}

// The value of every distinct position a turn of `p` reaches, each searched
// on its own to depth - 1: what the root sees of it at depth `depth`.
std::vector<std::pair<MasterPosition, int>> rootValues(const MasterPosition& p, int depth) {
    std::vector<std::pair<MasterPosition, int>> out;
    std::vector<uint64_t> seen;
    MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
        const MasterPosition next = MasterSearch::afterSurvey(after);
        MasterSearch s(16);
        s.style.chainExtensions = 0;
        int v;
        if (!next.mine()) {
            v = MasterSearch::kMate - 1;
        } else {
            // A fresh search of the child to depth - 1 (a child without a turn
            // is a loss for its side).
            MasterLimits l = fixedDepth(depth - 1, -1);
            const MasterResult r = s.search(next, l);
            v = r.steps.empty() ? MasterSearch::kMate - 1 : -r.score;
            // A win or loss counts its turns from the child; the root is one further.
            if (v > MasterSearch::kMate - 1000) --v;
            if (v < -MasterSearch::kMate + 1000) ++v;
        }
        out.emplace_back(next, v);
    });
    return out;
}

}  // namespace

// Varied play: at margin 0 the pick is among the turns of exactly the best
// value, and over many seeds it meets each of them; at a margin, every turn
// picked is within it of the best. The turns are checked against searches
// of every root turn on its own.
TEST(MasterSearch, VariedPlayPicksAmongTheTurnsWithinItsMargin) {
    const std::vector<MasterPosition> positions = randomGamePositions(3, 24, 77);
    const int depth = 3;
    int withTies = 0, varied = 0;
    for (size_t i = 0; i < positions.size(); i += 3) {
        const MasterPosition& p = positions[i];
        if (!MasterRules::hasMove(p)) continue;
        SCOPED_TRACE(i);
        const auto values = rootValues(p, depth);
        int best = -MasterSearch::kMate;
        for (const auto& [pos, v] : values) best = std::max(best, v);
        auto valueOf = [&](const std::vector<MasterStep>& steps) {
            MasterTurnState t(p);
            for (const MasterStep& s : steps) EXPECT_TRUE(t.play(s));
            EXPECT_TRUE(t.pass());
            const MasterPosition after = MasterSearch::afterSurvey(t.position());
            for (const auto& [pos, v] : values)
                if (pos == after) return v;
            ADD_FAILURE() << "the turn played is not one of the position's";
            return -MasterSearch::kMate;
        };
        for (const int margin : {0, 40}) {
            int within = 0;
            for (const auto& [pos, v] : values) within += v >= best - margin;
            std::vector<MasterPosition> picked;
            for (uint64_t seed = 1; seed <= 40; ++seed) {
                MasterSearch s(16);
                // Extensions depend on the path from the root, which the
                // searches of the root's turns on their own do not share.
                s.style.chainExtensions = 0;
                s.seed = seed;
                const MasterResult r = s.search(p, fixedDepth(depth, margin));
                EXPECT_EQ(r.score, best);
                EXPECT_EQ(r.choices, within);
                const int v = valueOf(r.steps);
                EXPECT_GE(v, best - margin);
                if (margin == 0) {
                    EXPECT_EQ(v, best);
                }
                MasterTurnState t(p);
                for (const MasterStep& st : r.steps) t.play(st);
                t.pass();
                if (std::find(picked.begin(), picked.end(), t.position()) == picked.end())
                    picked.push_back(t.position());
            }
            // 40 seeds meet every one of a few equal choices (the chance of
            // missing one of 4 is below 1e-4, and the seeds are fixed).
            if (within <= 4) {
                EXPECT_EQ(int(picked.size()), within);
            }
            if (margin == 0 && within > 1) ++withTies;
            if (picked.size() > 1) ++varied;
        }
    }
    EXPECT_GT(withTies, 0);
    EXPECT_GT(varied, 3);
}

// The pick is keyed by the seed: the same seed gives the same turn, and the
// plain search (no margin) is the search it was, whatever the seed.
TEST(MasterSearch, VariedPlayRepeatsItselfForASeed) {
    const std::vector<MasterPosition> positions = randomGamePositions(2, 30, 5);
    for (size_t i = 0; i < positions.size(); i += 5) {
        SCOPED_TRACE(i);
        for (const int margin : {-1, 0, 30}) {
            MasterSearch a(16), b(16), c(16);
            a.seed = b.seed = 12345;
            c.seed = 999;
            MasterLimits l = budget(20000);
            l.margin = margin;
            const MasterResult ra = a.search(positions[i], l);
            const MasterResult rb = b.search(positions[i], l);
            EXPECT_EQ(ra.steps, rb.steps);
            EXPECT_EQ(ra.nodes, rb.nodes);
            if (margin < 0) {
                const MasterResult rc = c.search(positions[i], l);
                EXPECT_EQ(rc.steps, ra.steps);
                EXPECT_EQ(rc.nodes, ra.nodes);
                EXPECT_EQ(ra.choices, 1);
            }
        }
    }
}

// From the tables the varied pick keeps the tables' value: every turn it
// picks leads to the same value as the plain choice's.
TEST(MasterSearch, VariedPlayFromTheTablesKeepsTheirValue) {
    const MasterEndgames& tables = builtEndgames();
    std::mt19937 rng(47);
    int severalChoices = 0;
    for (int i = 0; i < 200; ++i) {
        const MasterPosition p = randomEndgame(3 + i % 2, rng);
        MasterSearch plain(14);
        plain.endgames = &tables;
        const MasterResult r0 = plain.search(p, budget(1000));
        if (r0.steps.empty()) continue;
        const std::optional<MasterPosition> want = playedOnBoard(p, r0.steps);
        ASSERT_TRUE(want.has_value());
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            MasterSearch s(14);
            s.endgames = &tables;
            s.seed = seed;
            MasterLimits l = budget(1000);
            l.margin = 50;
            const MasterResult r = s.search(p, l);
            ASSERT_TRUE(r.fromTables);
            EXPECT_EQ(r.score, r0.score);
            const std::optional<MasterPosition> got = playedOnBoard(p, r.steps);
            ASSERT_TRUE(got.has_value());
            if (!want->mine() || !got->mine()) {
                EXPECT_EQ(want->mine(), got->mine());
                continue;
            }
            EXPECT_EQ(*tables.probe(*got), *tables.probe(*want)) << i;
            if (r.choices > 1) ++severalChoices;
        }
    }
    EXPECT_GT(severalChoices, 0);
}

// A win or a loss by force found by the search (no tables) gets no margin:
// at easy's margin every seed still plays a turn that wins (or holds out) in
// exactly as many turns as the best, so a won game is not given away to a
// slower or a drawn line. The turns are checked against searches of every
// root turn on its own.
TEST(MasterSearch, VariedPlayKeepsAForcedWinOrLossExact) {
    std::mt19937 rng(2026);
    const int depth = 5;
    int wins = 0, losses = 0, wider = 0;
    for (int i = 0; i < 400 && (wins < 6 || losses < 3); ++i) {
        const MasterPosition p = randomEndgame(3 + i % 3, rng);
        if (!MasterRules::hasMove(p)) continue;
        MasterSearch plain(16);
        plain.style.chainExtensions = 0;  // as the searches of the root's turns
        const MasterResult r0 = plain.search(p, fixedDepth(depth, -1));
        if (r0.steps.empty() || std::abs(r0.score) < MasterSearch::kMate - 1000) continue;
        SCOPED_TRACE(i);
        const auto values = rootValues(p, depth);
        int best = -MasterSearch::kMate;
        for (const auto& [pos, v] : values) best = std::max(best, v);
        ASSERT_EQ(best, r0.score);
        for (const auto& [pos, v] : values) wider += v < best && v >= best - 50;
        (best > 0 ? wins : losses) += 1;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            MasterSearch s(16);
            s.style.chainExtensions = 0;
            s.seed = seed;
            const MasterResult r = s.search(p, fixedDepth(depth, 50));
            EXPECT_EQ(r.score, best);
            MasterTurnState t(p);
            for (const MasterStep& st : r.steps) ASSERT_TRUE(t.play(st));
            ASSERT_TRUE(t.pass());
            const MasterPosition after = MasterSearch::afterSurvey(t.position());
            int v = -MasterSearch::kMate;
            for (const auto& [pos, value] : values)
                if (pos == after) v = value;
            EXPECT_EQ(v, best) << "seed " << seed;
        }
    }
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
    EXPECT_GT(wider, 0) << "no position where a margin would have reached a worse turn";
}

namespace {

// What the search plays pinned: fixed positions of seeded random games, each
// searched with a node budget and no time cap by a fresh search with the
// tables of 4 pawns, the turns, values, depths and node counts hashed into
// one signature. A change to the search, its order or the evaluation changes
// it; the failing test prints the listing and the new value, so whoever
// changed the search sets kMasterSignature knowingly, once the arena has
// shown that the change plays as intended (docs/ai.md).
constexpr uint64_t kMasterSignature = 0xad74fdada4e38a9eull;

TEST(MasterSearch, SignatureOfItsChoicesOverFixedPositions) {
    const std::vector<MasterPosition> all = randomGamePositions(6, 60, 2027);
    std::string listing;
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < all.size(); i += 9) {
        MasterSearch search(18);
        search.endgames = &builtEndgames();
        const MasterResult r = search.search(all[i], budget(30000));
        std::string line = std::to_string(i) + ":";
        for (const MasterStep& s : r.steps)
            line += " " + std::to_string(s.col) + "," + std::to_string(s.row) + "," +
                    std::to_string(s.direction);
        line += " score " + std::to_string(r.score) + " depth " + std::to_string(r.depth) +
                " nodes " + std::to_string(r.nodes) + "\n";
        listing += line;
    }
    for (unsigned char c : listing) h = (h ^ c) * 0x100000001b3ull;
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, kMasterSignature) << "The master's choices changed. If the change is intended "
                                      "(see the arena), set kMasterSignature to "
                                   << hex << ". Listing:\n"
                                   << listing;
}

}  // namespace
