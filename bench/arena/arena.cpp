// quillon-arena: plays whole games between computer characters through the
// real game components, with game time advanced as fast as the machine goes.
//
//   quillon-arena [options] CHARACTER_A CHARACTER_B   N games, colours alternating
//   quillon-arena [options] --table                   every character against every other
// Options:
//   --games N           games per pairing (default 100)
//   --seed S            seed of the shared random generator (default: from the clock)
//   --quiet-turns Q     draw after Q turns in a row without a capture (default 50)
//   --max-turns T       draw after T turns in all (default 400)
//   --frame SECONDS     game seconds per frame (default 0.1)
//   --mixed a,b,c,d,e,f weights of "Mixed(AI)" (tuning)
//   --master-nodes N    node budget of every "Master(AI)" (replaces its strength's)
//   --master-time MS    time cap of its thinking (default none: play depends on
//                       the node budget alone, so a seed reproduces a run)
//   --master-weights pawn,threat,exposed,mobility,centre   its evaluation (tuning)
//   --master-seed S     every "Master(AI)" plays every game with this seed
//                       (default: each draws its own per game)
//   --no-endgames       "Master(AI)" plays without its endgame tables
//   --openings FILE     the opening book (default bench/arena/openings.txt)
//   --first-opening K   the series starts at the book's opening K (from 0), so
//                       one pairing can be split between processes
//   --from-start        every game from the opening position, no book
// Characters: the five by name, and "Master(AI)" ("Master(AI)/easy", "/medium",
// "/strong"; alone it is strong). The table includes "Master(AI)".
// Games 2k and 2k + 1 start from the same opening of the book, CHARACTER_A
// white in the first. Results are given for CHARACTER_A (the row character in
// the table): wins, draws, losses, the distinct games, how the games ended and
// the Elo difference with its 95 % interval.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/arena/ArenaGame.h"
#include "ai/arena/ArenaOpenings.h"
#include "ai/arena/ArenaStats.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"

namespace {

struct Tally {
    int wins = 0, draws = 0, losses = 0, games = 0;
    long turns = 0;
    std::map<ArenaGameResult::End, int> ends;
    std::set<std::string> distinct;  // the games' move texts
};

// Games 2k and 2k + 1 start from the book's opening `first` + k, A white in
// the first of them; without a book from the opening position.
Tally playSeries(const std::string& a, const std::string& b, int games, ArenaRules rules,
                 const std::vector<ArenaOpening>& book, int first) {
    Tally t;
    for (int i = 0; i < games; ++i) {
        const bool aWhite = i % 2 == 0;
        if (!book.empty()) rules.opening = &book[std::size_t(first + i / 2) % book.size()].record;
        const ArenaGameResult r = aWhite ? playArenaGame(a, b, rules) : playArenaGame(b, a, rules);
        const int aColour = aWhite ? 1 : 2;
        if (r.winner == 3)
            ++t.draws;
        else if (r.winner == aColour)
            ++t.wins;
        else
            ++t.losses;
        ++t.games;
        t.turns += r.turns;
        ++t.ends[r.end];
        t.distinct.insert(r.moves);
    }
    return t;
}

void printSeries(const std::string& a, const std::string& b, const Tally& t) {
    std::printf("%s vs %s: %d games, %d wins, %d draws, %d losses (%.1f%% won), mean %.1f turns\n",
                a.c_str(), b.c_str(), t.games, t.wins, t.draws, t.losses,
                t.games ? 100.0 * t.wins / t.games : 0.0,
                t.games ? static_cast<double>(t.turns) / t.games : 0.0);
    std::printf("  distinct games: %zu of %d (%.1f%%)\n", t.distinct.size(), t.games,
                t.games ? 100.0 * double(t.distinct.size()) / t.games : 0.0);
    std::printf("  Elo of %s: %s (95%% interval)\n", a.c_str(),
                eloText(eloEstimate(t.wins, t.draws, t.losses)).c_str());
    std::printf("  game ends:");
    for (auto [end, n] : t.ends) std::printf(" %s %d;", endName(end), n);
    std::printf("\n");
}

bool known(const std::string& name) {
    return arenaCharacter(name).has_value();
}

int usage() {
    std::fprintf(stderr,
                 "usage: quillon-arena [--games N] [--seed S] [--quiet-turns Q] [--max-turns T]\n"
                 "                     [--frame SECONDS] [--mixed a,b,c,d,e,f]\n"
                 "                     [--master-nodes N] [--master-time MS]\n"
                 "                     [--master-weights a,b,c,d,e] [--master-seed S]\n"
                 "                     [--no-endgames]\n"
                 "                     [--openings FILE] [--first-opening K] [--from-start]\n"
                 "                     (CHARACTER_A CHARACTER_B | --table)\n"
                 "characters:");
    for (auto n : AICharacters::kNames) std::fprintf(stderr, " \"%.*s\"", int(n.size()), n.data());
    std::fprintf(stderr, " \"Master(AI)[/easy|/medium|/strong]\"\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int games = 100;
    bool table = false;
    ArenaRules rules;
    std::vector<std::string> names;
    std::filesystem::path bookFile = defaultOpeningBook();
    bool fromStart = false;
    int firstOpening = 0;
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--table") {
            table = true;
        } else if (arg == "--games" && (v = next())) {
            games = std::atoi(v);
        } else if (arg == "--seed" && (v = next())) {
            seed = std::strtoull(v, nullptr, 10);
        } else if (arg == "--quiet-turns" && (v = next())) {
            rules.quietTurnsForDraw = std::atoi(v);
        } else if (arg == "--max-turns" && (v = next())) {
            rules.maxTurns = std::atoi(v);
        } else if (arg == "--frame" && (v = next())) {
            rules.frameSeconds = std::atof(v);
        } else if (arg == "--mixed" && (v = next())) {
            MixedCoefficients m{};
            if (std::sscanf(v, "%d,%d,%d,%d,%d,%d", &m.myTerritoryCoeff, &m.opponentTerritory,
                            &m.myInDangerCoeff, &m.opponentInDangerCoeff, &m.myCountCoeff,
                            &m.opponentCountCoeff) != 6)
                return usage();
            rules.mixed = m;
        } else if (arg == "--master-nodes" && (v = next())) {
            rules.masterNodes = std::atol(v);
        } else if (arg == "--master-time" && (v = next())) {
            rules.masterTimeCap = std::chrono::milliseconds(std::atol(v));
        } else if (arg == "--master-weights" && (v = next())) {
            MasterWeights w;
            if (std::sscanf(v, "%d,%d,%d,%d,%d", &w.pawn, &w.threat, &w.exposed, &w.mobility,
                            &w.centre) != 5)
                return usage();
            rules.masterWeights = w;
        } else if (arg == "--openings" && (v = next())) {
            bookFile = v;
        } else if (arg == "--first-opening" && (v = next())) {
            firstOpening = std::atoi(v);
        } else if (arg == "--from-start") {
            fromStart = true;
        } else if (arg == "--master-seed" && (v = next())) {
            rules.masterSeed = std::strtoull(v, nullptr, 10);
        } else if (arg == "--no-endgames") {
            rules.masterEndgames = false;
        } else if (!arg.empty() && arg[0] != '-') {
            names.push_back(arg);
        } else {
            return usage();
        }
    }
    if (games <= 0 || firstOpening < 0 || rules.frameSeconds <= 0 || rules.quietTurnsForDraw <= 0 ||
        rules.maxTurns <= 0)
        return usage();
    if (!table &&
        (names.size() != 2 || !known(names[0]) || !known(names[1]) || names[0] == names[1]))
        return usage();

    std::vector<ArenaOpening> book;
    if (!fromStart) {
        Parsed<std::vector<ArenaOpening>> read = loadOpeningBook(bookFile);
        if (!read || read.value().empty()) {
            std::fprintf(stderr, "quillon-arena: %s: %s\n", bookFile.string().c_str(),
                         read ? "no opening in the book" : read.error().text().c_str());
            return 2;
        }
        book = std::move(read.value());
    }

    engine::Log::setConsoleEnabled(false);
    engine::Random::global().seed(seed);
    // The stored names go to a scratch settings file that is never saved.
    engine::Settings::useFile(std::filesystem::temp_directory_path() /
                              ("quillon-arena-" + std::to_string(seed) + ".json"));

    std::printf(
        "quillon-arena: %d games per pairing, colours alternating, white moves first, "
        "seed %llu\n",
        games, static_cast<unsigned long long>(seed));
    std::printf(
        "game-end bound: a draw after %d turns in a row without a capture, or after %d "
        "turns in all\n",
        rules.quietTurnsForDraw, rules.maxTurns);
    if (book.empty())
        std::printf("every game from the opening position\n");
    else
        std::printf("openings: %s, %zu of them, from opening %d, each with both colours\n",
                    bookFile.string().c_str(), book.size(), firstOpening);
    if (rules.mixed)
        std::printf("Mixed(AI) weights: %d,%d,%d,%d,%d,%d\n", rules.mixed->myTerritoryCoeff,
                    rules.mixed->opponentTerritory, rules.mixed->myInDangerCoeff,
                    rules.mixed->opponentInDangerCoeff, rules.mixed->myCountCoeff,
                    rules.mixed->opponentCountCoeff);

    const bool anyMaster =
        table || arenaCharacter(names[0])->master || arenaCharacter(names[1])->master;
    if (anyMaster) {
        std::printf(
            "Master(AI): node budget %s, time cap %s, endgame tables %s\n",
            rules.masterNodes > 0 ? std::to_string(rules.masterNodes).c_str() : "of its strength",
            rules.masterTimeCap.count() > 0
                ? (std::to_string(rules.masterTimeCap.count()) + " ms").c_str()
                : "none",
            rules.masterEndgames ? "on" : "off");
        if (rules.masterWeights)
            std::printf("Master(AI) weights: %d,%d,%d,%d,%d\n", rules.masterWeights->pawn,
                        rules.masterWeights->threat, rules.masterWeights->exposed,
                        rules.masterWeights->mobility, rules.masterWeights->centre);
        if (rules.masterEndgames) {
            // Read (or built, the first time) before the first game, so every
            // game plays with them.
            engine::Log::setConsoleEnabled(true);
            MasterEndgames::setSharedLimit(MasterEndgames::kMaxPawns);
            MasterEndgames::sharedWait();
            engine::Log::setConsoleEnabled(false);
        }
    }

    const auto start = std::chrono::steady_clock::now();
    int faults = 0;
    if (!table) {
        const Tally t = playSeries(names[0], names[1], games, rules, book, firstOpening);
        printSeries(names[0], names[1], t);
        faults += t.ends.count(ArenaGameResult::End::MovesInHand)
                      ? t.ends.at(ArenaGameResult::End::MovesInHand)
                      : 0;
    } else {
        std::vector<std::string> all(AICharacters::kNames.begin(), AICharacters::kNames.end());
        all.push_back(std::string(MasterPlayer::kName));
        std::map<std::pair<int, int>, Tally> results;
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const Tally t = playSeries(std::string(all[i]), std::string(all[j]), games, rules,
                                           book, firstOpening);
                printSeries(std::string(all[i]), std::string(all[j]), t);
                std::fflush(stdout);
                results[{int(i), int(j)}] = t;
                Tally mirrored = t;
                std::swap(mirrored.wins, mirrored.losses);
                results[{int(j), int(i)}] = mirrored;
                faults += t.ends.count(ArenaGameResult::End::MovesInHand)
                              ? t.ends.at(ArenaGameResult::End::MovesInHand)
                              : 0;
            }
        }
        std::printf("\nwins-draws-losses of the row character against the column character\n");
        std::printf("%-15s", "");
        for (const auto& n : all) std::printf(" %15s", n.c_str());
        std::printf("\n");
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::printf("%-15.*s", int(all[i].size()), all[i].data());
            for (std::size_t j = 0; j < all.size(); ++j) {
                if (i == j) {
                    std::printf(" %15s", "-");
                    continue;
                }
                const Tally& t = results[{int(i), int(j)}];
                char cell[32];
                std::snprintf(cell, sizeof cell, "%d-%d-%d", t.wins, t.draws, t.losses);
                std::printf(" %15s", cell);
            }
            std::printf("\n");
        }
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("games ending in a forfeit or time-out with moves in hand: %d\n", faults);
    std::printf("wall time %.1f s\n", secs);
    return faults == 0 ? 0 : 1;
}
