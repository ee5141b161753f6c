// quillon-bench-master: the master character's long runs.
//
//   quillon-bench-master [differential|perft|search|endgames|endgames-check|all]
//                        [options]
//     --positions N   positions of the differential run (default 1000000)
//     --depth D       depth of the perft comparison (default 6)
//     --nodes N       node budget per searched position (default 200000)
//     --searches N    positions searched (default 40)
//     --seed S        seed of the random games (default 1)
//     --margin M      search with varied play at this margin (default: plain)
//     --max-depth D   search every position to this depth, whatever the budget
//     --style NOE     null windows (1/0), ordering by evaluation (1/0), chain
//                     extensions (0-9); default the master's
//
// differential: every position of seeded random games (both first players,
//   every vela master) and of random sparse placements, compared with the
//   board by compareWithBoard (turn lists both ways, every step's acceptance).
// perft: quillon-perft's count on the board and on point sets, timed in one run.
// search: nodes per second of MasterSearch on positions of random games.
// endgames: the tables' build time, size and memory (4 pawns, then 5).
//     --threads N     threads of the 5-pawn build (default 4)
//     --pawns P       4: the 4-pawn tables only
// endgames-check: the 5-pawn tables against a plain exhaustive search.
//     --samples N     random positions of 5 pawns (default 100000)
//     --horizon H     turns the exhaustive search looks ahead (default 7)
//     --tables FILE   read the 5-pawn tables from FILE instead of building them
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "ai/master/MasterCheck.h"
#include "ai/master/MasterExhaustive.h"
#include "ai/master/MasterHash.h"
#include "ai/master/MasterSearch.h"
#include "bench/perft/PerftWalk.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clock is the steady clock, so a change of the system time during a long run can't distort the
// durations.
double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Picks one legal turn uniformly by going over the turns twice: once to count them, once to reach
// the drawn index. Both passes must therefore see the same turns of p. For n = 5 and pick = 2, the
// third turn visited is the one kept.
MasterPosition randomTurn(const MasterPosition& p, std::mt19937& rng) {
    const long n = MasterRules::countTurns(p);
    // With no turn to play, p comes back as it is. The early return also keeps the distribution
    // below from being given the empty range 0 to -1, which is undefined.
    if (n == 0) return p;
    const long pick = std::uniform_int_distribution<long>(0, n - 1)(rng);
    long i = 0;
    MasterPosition chosen = p;
    // The callback can't end the walk, so the remaining turns are still visited after the chosen
    // one is copied.
    MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep*, int) {
        if (i++ == pick) chosen = after;
    });
    return chosen;
}

// Builds a position without playing to it, so the comparison also meets placements that random
// games seldom or never reach. Both sides get at least one pawn.
MasterPosition randomPlacement(std::mt19937& rng) {
    MasterPosition p;
    const int white = std::uniform_int_distribution<int>(1, 22)(rng);
    const int black = std::uniform_int_distribution<int>(1, 22)(rng);
    std::vector<int> points(MasterGeometry::kPoints);
    for (int i = 0; i < MasterGeometry::kPoints; ++i) points[i] = i;
    // Shuffling the list of points and dealing from its front gives every pawn a point of its own,
    // so the two colour masks can't overlap. With white = 3 and black = 2, entries 0 to 2 become
    // white and entries 3 and 4 black.
    std::shuffle(points.begin(), points.end(), rng);
    for (int i = 0; i < white + black && i < MasterGeometry::kPoints; ++i)
        (i < white ? p.white : p.black) |= MasterGeometry::bit(points[i]);
    // The players are numbered 1 and 2, while vela runs from 0 to 2, where 0 stands for no vela
    // master.
    p.toMove = uint8_t(1 + rng() % 2);
    p.vela = uint8_t(rng() % 3);
    return p;
}

// Stops at the first position where the two sets of rules disagree and returns 1; returns 0 once
// the requested number of positions has passed. The generator is seeded here and used nowhere
// else, so a fault can be reproduced with the same seed and count, whichever other runs come
// before.
int differential(long positions, unsigned seed) {
    std::mt19937 rng(seed);
    std::unordered_set<uint64_t> distinct;
    long checked = 0, turns = 0, steps = 0, games = 0;
    const auto start = Clock::now();
    auto check = [&](const MasterPosition& p) {
        const TwinComparison c = compareWithBoard(p);
        if (!c.fault.empty()) {
            // checked counts only the positions that passed, so the faulty one is number checked +
            // 1.
            std::printf("FAULT after %ld positions: %s\n", checked, c.fault.c_str());
            return false;
        }
        ++checked;
        turns += c.turns;
        steps += c.boardSteps;
        // Distinct positions are told apart by their 64-bit hash alone, which keeps the set small;
        // two positions with an equal hash would count as one. This figure is only reported and
        // has no part in the verdict.
        distinct.insert(MasterHash::of(p));
        if (checked % 100000 == 0) {
            std::printf("  %ld positions, %.0f s\n", checked, secondsSince(start));
            std::fflush(stdout);
        }
        return true;
    };
    // One round gives at most 200 positions of a game and 40 placements. The inner loops test the
    // total too, so the run ends at exactly the requested number.
    while (checked < positions) {
        // A random game from the opening...
        MasterPosition p = MasterPosition::opening(1 + games % 2, int(games % 3));
        // The opening above takes its first player from games % 2 and its vela master from games %
        // 3. As 2 and 3 share no factor, six games in a row go through all six pairs: (1,0),
        // (2,1), (1,2), (2,0), (1,1), (2,2).
        ++games;
        // The limit of 200 turns ends games that would otherwise wander on. A position where one
        // side has lost its last pawn ends the game before it is compared.
        for (int t = 0; t < 200 && p.count(1) && p.count(2) && checked < positions; ++t) {
            if (!check(p)) return 1;
            p = randomTurn(p, rng);
        }
        // ...and as many sparse placements.
        for (int i = 0; i < 40 && checked < positions; ++i)
            if (!check(randomPlacement(rng))) return 1;
    }
    std::printf(
        "differential: %ld positions (%zu distinct) from %ld random games and placements, "
        "%ld turns, %ld steps tried on the board: no difference (%.0f s)\n",
        checked, distinct.size(), games, turns, steps, secondsSince(start));
    return 0;
}

// Runs the same count on both engines and compares the results. A difference doesn't stop the run:
// every line is still printed, and the return value tells whether all of them agreed. The depth
// must be at least 1, as main ensures, because the last level is read with back().
int perftSideBySide(int depth) {
    bool same = true;
    std::printf("perft to depth %d from the opening, first player 1, no vela master\n", depth);
    double times[2];
    std::vector<PerftLevel> counts[2];
    for (int e = 0; e < 2; ++e) {
        const auto start = Clock::now();
        counts[e] = perft(e == 0 ? PerftEngine::Board : PerftEngine::Bitboard, 1, 0, depth);
        times[e] = secondsSince(start);
    }
    // Compares the whole vectors, so a difference at a shallow level is caught even if the deepest
    // counts happen to match.
    same = counts[0] == counts[1];
    std::printf("  board    %8.3f s   depth %d: %ld turns, %ld positions\n", times[0], depth,
                counts[0].back().turns, counts[0].back().positions);
    std::printf("  bitboard %8.3f s   depth %d: %ld turns, %ld positions\n", times[1], depth,
                counts[1].back().turns, counts[1].back().positions);
    std::printf("  counts %s; bitboard %.1f times faster\n", same ? "identical" : "DIFFER",
                times[0] / times[1]);
    // Every first player and vela master to depth 5.
    for (int first : {1, 2}) {
        for (int vela : {0, 1, 2}) {
            // These runs stay at depth 5 whatever depth was asked for, and they are not timed.
            const bool ok = perft(PerftEngine::Board, first, vela, 5) ==
                            perft(PerftEngine::Bitboard, first, vela, 5);
            std::printf("  depth 5, first %d, vela %d: %s\n", first, vela,
                        ok ? "identical" : "DIFFER");
            same = same && ok;
        }
    }
    return same ? 0 : 1;
}

// Draws all the positions before the first search, from the seed alone. Runs with the same seed
// and number of searches therefore measure the same positions, whatever the budget, margin or
// style, and their figures can be compared.
int searchSpeed(long nodes, int searches, unsigned seed, int margin, int maxDepth,
                const MasterStyle& style) {
    std::mt19937 rng(seed);
    std::vector<MasterPosition> positions;
    while (int(positions.size()) < searches) {
        // The first player alternates with the number of positions kept so far, so a rejected game
        // is tried again with the same first player.
        MasterPosition p = MasterPosition::opening(1 + positions.size() % 2);
        const int turns = 4 + int(rng() % 30);
        // Plays 4 to 33 random turns, but stops early once a side is down to 4 pawns or fewer. The
        // test comes before each turn, so a capture in the last one can leave fewer than 4.
        for (int t = 0; t < turns && p.count(1) > 4 && p.count(2) > 4; ++t) p = randomTurn(p, rng);
        // A position without a move would give the search nothing to do and would distort the
        // averages.
        if (MasterRules::hasMove(p)) positions.push_back(p);
    }
    MasterSearch search;
    search.style = style;
    MasterLimits limits;
    limits.nodes = nodes;
    limits.time = std::chrono::seconds(60);
    limits.margin = margin;
    // Zero means the option was not given, and the default depth limit of MasterLimits then stays.
    if (maxDepth > 0) limits.maxDepth = maxDepth;
    long total = 0, choices = 0;
    double seconds = 0;
    std::vector<int> depths;
    for (const MasterPosition& p : positions) {
        // Clearing keeps one search from profiting from what an earlier one stored, so the order
        // of the positions doesn't matter. It is done before the clock starts and is not part of
        // the measured time.
        search.clear();
        const auto start = Clock::now();
        const MasterResult r = search.search(p, limits);
        seconds += secondsSince(start);
        total += r.nodes;
        choices += r.choices;
        depths.push_back(r.depth);
    }
    // Sorted, the list gives the smallest depth at its front, the largest at its back and the
    // median in the middle. For 40 searches the median is entry 20, the upper of the two middle
    // ones.
    std::sort(depths.begin(), depths.end());
    std::printf(
        "search: %d positions of random games, budget %ld nodes: %ld nodes in %.2f s, %.0f "
        "nodes/s, %.3f s per search, depth median %d (min %d, max %d)\n",
        searches, nodes, total, seconds, total / seconds, seconds / searches,
        depths[depths.size() / 2], depths.front(), depths.back());
    if (margin >= 0)
        std::printf("search: varied play, margin %d: %.2f turns to pick from on average\n", margin,
                    double(choices) / searches);
    return 0;
}

// On Linux ru_maxrss is in KiB. It is the highest value since the process started and never falls,
// so after an "all" run it also covers the perft and search runs that came first.
long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The 4-pawn tables on one thread, then the 5-pawn tables from them on
// `threads`, each written and read back; the peak memory of the process
// after each build.
int endgames(int threads, int pawns) {
    int status = 0;
    MasterEndgames four(MasterEndgames::kBasePawns);
    MasterEndgames five(MasterEndgames::kMaxPawns);
    // The order matters: the 5-pawn build takes the finished 4-pawn tables as its base, so four
    // has to be filled first and stay alive.
    for (MasterEndgames* t : {&four, &five}) {
        if (t->pawns() > pawns) break;
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("quillon-bench-master-" + std::string(MasterEndgames::fileName(t->pawns())));
        // A file left by an interrupted run has to go, or the time below could be that of loading
        // it rather than of a build.
        std::filesystem::remove(file);
        const int n = t == &four ? 1 : threads;
        const auto start = Clock::now();
        t->loadOrBuild(file, [](const std::string& line) { std::printf("  %s\n", line.c_str()); },
                       {n, t == &five ? &four : nullptr, nullptr});
        const double built = secondsSince(start);
        // Read before the file is loaded again, because that second copy of the tables would
        // otherwise count towards the peak of this build.
        const long peak = peakKiB();
        const auto loadStart = Clock::now();
        MasterEndgames read(t->pawns());
        const bool loaded = read.load(file) == MasterEndgames::LoadResult::Loaded;
        const double loadTime = secondsSince(loadStart);
        std::printf(
            "endgames: %d pawns, %zu entries built and written in %.2f s on %d thread%s, file "
            "%ju bytes, peak memory of the process %.1f MiB, read back in %.3f s (%s)\n",
            t->pawns(), t->entries(), built, n, n > 1 ? "s" : "",
            static_cast<uintmax_t>(std::filesystem::file_size(file)), peak / 1024.0, loadTime,
            loaded ? "ok" : "FAILED");
        const auto [longest, count] = t->longestDistance();
        std::printf("endgames: %d pawns, longest distance %d turns (%ld positions)\n", t->pawns(),
                    longest, count);
        std::filesystem::remove(file);
        // A failed read-back is remembered without ending the loop, since the next build uses the
        // tables in memory and not the file.
        if (!loaded) status = 1;
    }
    return status;
}

// The 5-pawn tables (built on `threads`, or read from `tablesFile`) against
// MasterExhaustive on `samples` random positions of 5 pawns.
int endgamesCheck(long samples, int horizon, unsigned seed, int threads,
                  const std::string& tablesFile) {
    MasterEndgames four(MasterEndgames::kBasePawns), five(MasterEndgames::kMaxPawns);
    const auto start = Clock::now();
    // A file that can't be loaded is no error: the tables are then built as if none had been
    // named. When loading succeeds, four stays unbuilt, as only five is probed.
    if (tablesFile.empty() || five.load(tablesFile) != MasterEndgames::LoadResult::Loaded) {
        four.build();
        five.build({}, {threads, &four, nullptr});
    }
    std::printf("endgames check: tables ready in %.1f s\n", secondsSince(start));
    const auto checkStart = Clock::now();
    MasterExhaustive exhaustive(22);
    std::mt19937 rng(seed);
    long agree = 0, faults = 0, near = 0, farDecided = 0, draws = 0;
    for (long i = 0; i < samples; ++i) {
        MasterPosition p;
        // White gets 1 to 4 of the 5 pawns and black the rest, so neither side is ever empty.
        const int white = std::uniform_int_distribution<int>(1, 4)(rng);
        std::vector<int> points(MasterGeometry::kPoints);
        for (int k = 0; k < MasterGeometry::kPoints; ++k) points[k] = k;
        std::shuffle(points.begin(), points.end(), rng);
        for (int k = 0; k < 5; ++k)
            (k < white ? p.white : p.black) |= MasterGeometry::bit(points[k]);
        const EndgameValue table = *five.probe(p);
        const std::optional<EndgameValue> found = exhaustive.solve(p, horizon);
        // The search sees only horizon turns ahead, so the tables decide what it has to find. With
        // a horizon of 7, a table distance of 5 must be found with the same value, while a
        // distance of 9 or a draw must give nothing; any result there counts as a difference.
        const bool within = table.kind != EndgameValue::Kind::Draw && table.distance <= horizon;
        const bool same = within ? found && *found == table : !found;
        if (same) {
            ++agree;
        } else if (++faults <= 10) {
            std::printf("  DIFFERENT: white %llx black %llx: tables %d/%d, search %s\n",
                        static_cast<unsigned long long>(p.white),
                        static_cast<unsigned long long>(p.black), int(table.kind), table.distance,
                        found ? std::to_string(found->distance).c_str() : "nothing");
        }
        // Each sample falls into exactly one of these three groups, whether or not it agreed, so
        // near, farDecided and draws add up to samples.
        near += within;
        farDecided += !within && table.kind != EndgameValue::Kind::Draw;
        draws += table.kind == EndgameValue::Kind::Draw;
    }
    std::printf(
        "endgames check: %ld positions of 5 pawns, horizon %d turns: %ld agree, %ld differ "
        "(%ld decided within the horizon, %ld decided further, %ld draws), %.1f s\n",
        samples, horizon, agree, faults, near, farDecided, draws, secondsSince(checkStart));
    return faults == 0 ? 0 : 1;
}

// Returns 2, so a caller can tell a wrong command line from a run that found a difference, which
// gives 1.
int usage() {
    std::fprintf(
        stderr,
        "usage: quillon-bench-master [differential|perft|search|endgames|endgames-check|all] "
        "[--positions N] [--depth D] [--nodes N] [--searches N] [--seed S]\n"
        "       [--margin M] [--max-depth D] [--threads N] [--pawns P] [--samples N]\n"
        "       [--horizon H] [--tables FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = "all";
    long positions = 1000000, nodes = 200000;
    int depth = 6, searches = 40, margin = -1, maxDepth = 0, threads = 4, pawns = 5, horizon = 7;
    long samples = 100000;
    MasterStyle style;
    std::string tablesFile;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // v is null for the last argument. An option that lacks its value therefore matches no
        // branch that needs one and ends in the usage text.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--positions" && v) {
            positions = std::atol(v), ++i;
        } else if (a == "--depth" && v) {
            depth = std::atoi(v), ++i;
        } else if (a == "--nodes" && v) {
            nodes = std::atol(v), ++i;
        } else if (a == "--searches" && v) {
            searches = std::atoi(v), ++i;
        } else if (a == "--margin" && v) {
            margin = std::atoi(v), ++i;
        } else if (a == "--max-depth" && v) {
            maxDepth = std::atoi(v), ++i;
        } else if (a == "--style" && v && std::strlen(v) == 3) {
            // The value must have exactly three characters. For example, 105 turns null windows on
            // and ordering by evaluation off, and sets chain extensions to 5.
            style = {v[0] == '1', v[1] == '1', v[2] - '0'}, ++i;
        } else if (a == "--threads" && v) {
            threads = std::atoi(v), ++i;
        } else if (a == "--pawns" && v) {
            pawns = std::atoi(v), ++i;
        } else if (a == "--horizon" && v) {
            horizon = std::atoi(v), ++i;
        } else if (a == "--samples" && v) {
            samples = std::atol(v), ++i;
        } else if (a == "--tables" && v) {
            tablesFile = v, ++i;
        } else if (a == "--seed" && v) {
            seed = unsigned(std::atol(v)), ++i;
        } else if (a[0] != '-') {
            // A word without a dash names the run, and the last one given counts. Its spelling is
            // tested only at the end of main.
            what = a;
        } else {
            return usage();
        }
    }
    // atol and atoi give 0 for text that isn't a number, so such values for these options are
    // refused here too.
    if (positions <= 0 || depth < 1 || depth > 6 || nodes <= 0 || searches <= 0) return usage();
    // The results are joined with |=, so one failed run doesn't keep the later ones from starting,
    // and the exit status is 1 if any of them failed. "all" leaves out endgames-check, which runs
    // only when named.
    int status = 0;
    if (what == "perft" || what == "all") status |= perftSideBySide(depth);
    if (what == "search" || what == "all")
        status |= searchSpeed(nodes, searches, seed, margin, maxDepth, style);
    if (what == "endgames" || what == "all") status |= endgames(threads, pawns);
    if (what == "endgames-check")
        status |= endgamesCheck(samples, horizon, seed, threads, tablesFile);
    if (what == "differential" || what == "all") status |= differential(positions, seed);
    if (what != "perft" && what != "search" && what != "endgames" && what != "differential" &&
        what != "endgames-check" && what != "all")
        return usage();
    return status;
}
