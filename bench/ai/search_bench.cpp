// quillon-bench-ai-search: compute of the computer's search per turn, pauses
// taken out, and the peak memory of one turn's search.
//
// Positions come from random games (both sides picking uniformly among their
// candidate paths). For each, the position is put on the game board at the
// start of a turn and a real IAPlayer (with "Mixed(AI)"'s policy) searches it:
// the clock runs only inside the calls that do the search's work (the turn
// switch that starts the exploration, then every frame until the path is
// chosen), so the 0.1 s and 0.5 s pauses of game time between them do not
// count. Heap use is tracked by this program's operator new/delete.
//
//   quillon-bench-ai-search [--games N] [--seed S]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "ai/AICharacters.h"
#include "ai/IAPlayer.h"
#include "ai/IASearch.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "rules/board/Board4.h"

// --- Heap accounting ------------------------------------------------------------

namespace {
std::size_t gLive = 0, gPeak = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    gLive += n;
    gPeak = std::max(gPeak, gLive);
    return p + kHeader;
}
void uncounted(void* q) {
    if (!q) return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    gLive -= *reinterpret_cast<std::size_t*>(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

// --- Positions --------------------------------------------------------------------

namespace {

struct Sample {
    CellGrid cells;
    uint8_t player;
};

std::vector<Sample> randomGamePositions(int games, std::mt19937& rng) {
    std::vector<Sample> out;
    for (int g = 0; g < games; ++g) {
        IABoard pos(Board::INITIAL_POSITION, 1);
        uint8_t player = 1;
        int quiet = 0;
        for (int turn = 0; turn < 400 && quiet < 50; ++turn) {
            if (pos.countPawn(1) == 0 || pos.countPawn(2) == 0) break;
            const std::vector<Path> found = IASearch::enumeratePaths(pos.getBoard(), player);
            if (found.empty()) break;
            out.push_back({pos.getBoard(), player});
            const int before = pos.countPawn(1) + pos.countPawn(2);
            const Path& chosen = found[rng() % found.size()];
            IABoard next(pos.getBoard(), player);
            for (const PathStep& s : chosen)
                next.move(s.col(), s.row(), static_cast<uint8_t>(s.direction()));
            quiet = next.countPawn(1) + next.countPawn(2) == before ? quiet + 1 : 0;
            player = static_cast<uint8_t>(~player & 3);
            next.switchPlayer(player);
            pos = IABoard(next.getBoard(), player);
        }
    }
    return out;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1)));
    return v[i];
}

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    int games = 20;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--games")
            games = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    engine::Log::setConsoleEnabled(false);
    std::mt19937 rng(seed);
    const std::vector<Sample> samples = randomGamePositions(games, rng);

    engine::Engine eng;
    Board4& board = Board4::getInstance();
    engine::GameObject& manager = engine::GameObject::create("AIManager");
    engine::GameObject* mixed = AICharacters::add(manager, "Mixed(AI)");
    IAPlayer& ia = *mixed->getComponent<IAPlayer>();
    bool chosen = false;
    auto sub = ia.onPathChosen.subscribe([&](const Path&, float) { chosen = true; });

    std::vector<double> ms, kib, paths;
    double frameMs = 0;
    long frames = 0;
    for (const Sample& s : samples) {
        // The same character plays whichever side is to move.
        mixed->setActive(false);
        ia.IAColor = s.player;
        mixed->setActive(true);
        eng.runFrame(0.1);  // start() of the re-enabled component
        board.reset();
        board.board = s.cells;
        board.currentPlayer = static_cast<uint8_t>(~s.player & 3);
        board.moveCount = 1;
        chosen = false;

        const std::size_t base = gLive;
        gPeak = gLive;
        double spent = 0;
        auto t0 = Clock::now();
        board.switchPlayer(s.player);  // the exploration starts inside
        spent += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        while (!chosen) {
            t0 = Clock::now();
            eng.runFrame(0.1);
            const double f = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            spent += f;
            frameMs += f;
            ++frames;
        }
        ms.push_back(spent);
        kib.push_back(static_cast<double>(gPeak - base) / 1024.0);
        paths.push_back(static_cast<double>(ia.myBigList.size()));
    }
    // The cost of a frame in which nothing is due, to read the figures against.
    mixed->setActive(false);
    auto t0 = Clock::now();
    for (int i = 0; i < 1000; ++i) eng.runFrame(0.1);
    const double idleFrameUs =
        std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 1000.0;

    std::printf("quillon-bench-ai-search: %zu positions from %d random games (seed %u)\n",
                samples.size(), games, seed);
    std::printf(
        "compute per computer turn, pauses taken out (ms): median %.3f, p90 %.3f, "
        "p99 %.3f, worst %.3f\n",
        percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99), percentile(ms, 1.0));
    std::printf("peak heap of one turn's search (KiB): median %.1f, p90 %.1f, worst %.1f\n",
                percentile(kib, 0.5), percentile(kib, 0.9), percentile(kib, 1.0));
    std::printf("candidate paths per turn: median %.0f, worst %.0f\n", percentile(paths, 0.5),
                percentile(paths, 1.0));
    std::printf("frames per turn until the choice: %.1f on average; idle frame %.2f us\n",
                static_cast<double>(frames) / samples.size(), idleFrameUs);
    return 0;
}
