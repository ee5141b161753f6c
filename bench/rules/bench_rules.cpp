// Rules benchmarks: accepted board operations per second in random playouts
// (no event handler subscribed), and the full turn enumeration of a fixed
// middle-game position, whose turn count changes only when the rules do.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/rules/RandomPlayout.h"
#include "rules/board/Board.h"
#include "rules/turns/TurnEnumerator.h"

namespace {

void BM_RandomPlayout(benchmark::State& state) {
    RandomPlayout playout(0x5eed);
    long refused = 0;
    for (auto _ : state) {
        if (playout.step() != 0) ++refused;
    }
    if (refused != 0) state.SkipWithError("the playout offered a step the board refused");
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(playout.moves), benchmark::Counter::kIsRate);
    state.counters["ops/s"] =
        benchmark::Counter(static_cast<double>(playout.moves + playout.choices + playout.switches),
                           benchmark::Counter::kIsRate);
    state.counters["games"] = static_cast<double>(playout.games);
}
BENCHMARK(BM_RandomPlayout);

// A middle-game position, white to move with captures on both wings.
Board middleGame() {
    constexpr std::array<const char*, 5> rows = {
        "bb.b.bb.b", "b.bb.b..b", "w.b.bw.bw", ".ww.w.w.w", "ww.w.ww.w",
    };
    Board b;
    b.map = Board::LINK_MAP;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            b.board[r][c] = rows[r][c] == 'w' ? 1u : rows[r][c] == 'b' ? 2u : 0u;
    b.updateBoard();
    b.switchPlayer(1);
    return b;
}

void BM_MiddleGameTurns(benchmark::State& state) {
    const Board start = middleGame();
    long turns = 0;
    for (auto _ : state) {
        turns = countTurns(start);
        benchmark::DoNotOptimize(turns);
    }
    state.counters["turns"] = static_cast<double>(turns);
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MiddleGameTurns);

// Two turns deep from the same position: every reply to every turn.
void BM_MiddleGameTwoTurns(benchmark::State& state) {
    const Board start = middleGame();
    long turns = 0;
    for (auto _ : state) {
        turns = 0;
        forEachTurn(start, [&](const Board& next) { turns += 1 + countTurns(next); });
        benchmark::DoNotOptimize(turns);
    }
    state.counters["turns"] = static_cast<double>(turns);
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MiddleGameTwoTurns);

}  // namespace

BENCHMARK_MAIN();
