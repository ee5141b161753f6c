// quillon-openings: writes the arena's opening book. Every start of a game
// of T turns (white first, no vela) is searched to a fixed shallow depth,
// and the ones whose value for white, to move, lies within the window are
// kept; at most N of them, spread evenly in the order of their text, are
// written in the notation with a blank line between them. Starts that reach
// the same position are one opening (the first found). The book is written
// once and kept with the sources, so the arena's figures do not move when
// the search does.
//
//   quillon-openings [--turns T] [--depth D] [--window W] [--count N] [--out FILE]
//     --turns T    turns of every opening, even (default 4: two rounds)
//     --depth D    turns searched from each opening (default 4)
//     --window W   largest |value| kept, in hundredths of a pawn (default 60)
//     --count N    at most this many openings (default: all kept)
//     --out FILE   where to write (default: standard output)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "ai/arena/ArenaOpenings.h"
#include "ai/master/MasterHash.h"
#include "ai/master/MasterSearch.h"

int main(int argc, char** argv) {
    int turns = 4;
    int depth = 4;
    int window = 60;
    int count = 0;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--turns" && v) {
            turns = std::atoi(v);
            ++i;
        } else if (arg == "--depth" && v) {
            depth = std::atoi(v);
            ++i;
        } else if (arg == "--window" && v) {
            window = std::atoi(v);
            ++i;
        } else if (arg == "--count" && v) {
            count = std::atoi(v);
            ++i;
        } else if (arg == "--out" && v) {
            out = v;
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: quillon-openings [--turns T] [--depth D] [--window W] [--count N] "
                         "[--out FILE]\n");
            return 2;
        }
    }
    if (turns < 2 || turns % 2 != 0 || depth < 1 || window < 0) return 2;

    std::set<uint64_t> seen;
    std::map<std::string, int> kept;  // text -> value for white
    long starts = 0, positions = 0;
    MasterSearch search(14);
    MasterLimits limits;
    limits.nodes = 1L << 40;
    limits.time = std::chrono::hours(1);
    limits.maxDepth = depth;
    GameRecord record;
    record.firstPlayer = 1;
    // Every sequence of `turns` turns from the opening, depth first.
    std::function<void(const MasterPosition&, int)> walk = [&](const MasterPosition& p, int left) {
        if (left == 0) {
            ++starts;
            if (!p.count(1) || !p.count(2) || !seen.insert(MasterHash::of(p)).second) return;
            ++positions;
            search.clear();
            const MasterResult r = search.search(p, limits);
            if (r.steps.empty() || std::abs(r.score) > window) return;
            kept.emplace(writeMoveText(record), r.score);
            return;
        }
        MasterRules::forEachTurn(p, [&](const MasterPosition& after, const MasterStep* s, int n) {
            record.turns.push_back(notationTurn(p, std::vector<MasterStep>(s, s + n)));
            walk(MasterSearch::afterSurvey(after), left - 1);
            record.turns.pop_back();
        });
    };
    walk(MasterPosition::opening(1, 0), turns);

    // At most `count`, spread evenly over the kept ones in the order of
    // their text, so every first turn keeps its share.
    std::vector<std::string> texts;
    for (const auto& [text, value] : kept) texts.push_back(text);
    std::vector<std::string> chosen;
    if (count > 0 && texts.size() > std::size_t(count)) {
        for (int i = 0; i < count; ++i)
            chosen.push_back(texts[std::size_t(i) * texts.size() / count]);
    } else {
        chosen = texts;
    }
    std::string book;
    for (const std::string& text : chosen) book += (book.empty() ? "" : "\n") + text;
    // What is written must read back as the same openings.
    const Parsed<std::vector<ArenaOpening>> back = parseOpeningBook(book);
    if (!back) {
        std::fprintf(stderr, "quillon-openings: the book does not read back: %s\n",
                     back.error().text().c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "quillon-openings: %ld starts of %d turns, %ld distinct positions, %zu within "
                 "+-%d at depth %d, %zu written\n",
                 starts, turns, positions, kept.size(), window, depth, chosen.size());
    if (out.empty()) {
        std::cout << book;
    } else {
        std::ofstream f(out, std::ios::binary);
        f << book;
        if (!f) return 1;
    }
    return 0;
}
