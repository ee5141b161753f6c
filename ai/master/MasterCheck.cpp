/*
 * Compares two implementations of the rules, the Board and the point-set MasterRules with its
 * MasterTurnState, from a given position. compareWithBoard first replays each turn listed by
 * MasterRules::forEachTurn on a Board, then lets BoardWalk find the turns by trying every step on
 * both sides at once, and finally compares the two sets. Turns are keyed by the text of their
 * steps, so describe must give different texts for different step lists. The first disagreement is
 * kept as a fault text and stops the remaining work.
 */
#include "ai/master/MasterCheck.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

using namespace MasterGeometry;

MasterPosition masterPositionOf(const Board& b) {
    MasterPosition p;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) p.set(c, r, int(b.board[r][c] & Board::MASK_PAWN));
    p.toMove = b.currentPlayer;
    p.vela = uint8_t(b.velaMasterPlayer);
    return p;
}

// The pawns and the vela master are filled in before updateBoard and switchPlayer run. The switch
// may not give the turn to p.toMove, so compareWithBoard checks currentPlayer before it goes on.
Board boardOf(const MasterPosition& p) {
    Board b;
    b.map = Board::LINK_MAP;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) b.board[r][c] = uint32_t(p.at(c, r));
    b.velaMasterPlayer = p.vela;
    b.updateBoard();
    b.switchPlayer(p.toMove);
    return b;
}

namespace {

using Steps = std::vector<MasterStep>;

std::string describe(const Steps& steps) {
    std::ostringstream out;
    for (const MasterStep& s : steps)
        out << "(" << int(s.col) << ";" << int(s.row) << ";" << int(s.direction) << ")";
    return out.str();
}

std::string describe(const MasterPosition& p) {
    std::ostringstream out;
    out << "to move " << int(p.toMove) << ", vela " << int(p.vela) << ":";
    for (int r = 0; r < kRows; ++r) {
        out << " ";
        for (int c = 0; c < kCols; ++c) out << ".wb"[p.at(c, r)];
    }
    return out.str();
}

bool samePawns(const Board& b, const MasterPosition& p) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (int(b.board[r][c] & Board::MASK_PAWN) != p.at(c, r)) return false;
    return true;
}

// Column and row change for direction bit 1 << k. Opposite directions are four apart: k = 2 steps
// to the column on the left, k = 6 to the one on the right.
constexpr int kColStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Every turn the board accepts, tried blindly: every point in every
// direction, and at a pending choice every point of the board.
struct BoardWalk {
    const MasterPosition start;
    std::map<std::string, MasterPosition> turns;  // steps -> pawns after
    long tried = 0;
    std::string fault;

    // Tries each step on fresh copies of the board and its twin, so siblings do not affect one
    // another. An accepted step goes on through afterMove, which calls back here with the new
    // state; a branch ends when no further step is accepted. `steps` holds the line from the start
    // of the turn, and each push is matched by a pop.
    void expand(const Board& b, const MasterTurnState& twin, Steps& steps) {
        for (int r = 0; r < kRows && fault.empty(); ++r) {
            for (int c = 0; c < kCols && fault.empty(); ++c) {
                for (int k = 0; k < 8 && fault.empty(); ++k) {
                    const auto d = uint8_t(1u << k);
                    Board next = b;
                    MasterTurnState twinNext = twin;
                    ++tried;
                    const bool byBoard = next.move(c, r, d) == 0;
                    const bool byTwin = twinNext.move(c, r, d);
                    steps.push_back({int8_t(c), int8_t(r), d});
                    if (byBoard != byTwin) {
                        fault = "step " + describe(steps) + (byBoard ? " accepted" : " refused") +
                                " by the board, not by the turn state";
                    } else if (byBoard) {
                        afterMove(next, twinNext, steps, c, r, k);
                    }
                    steps.pop_back();
                }
            }
        }
    }

    void afterMove(const Board& b, const MasterTurnState& twin, Steps& steps, int c, int r, int k) {
        // Both sides must agree on whether a choice is open before either is asked to go on.
        if (b.isWaitingCapture != twin.pending()) {
            fault = "pending choice differs after " + describe(steps);
            return;
        }
        if (!b.isWaitingCapture) {
            // Without a choice the turn may end here or carry on with a further capture, so both
            // are explored.
            stoppingPoint(b, twin, steps);
            if (fault.empty()) expand(b, twin, steps);
            return;
        }
        // Every point as a choice: the first pawns of the two lines make the
        // turns; any other accepted point must remove the same as one of them.
        const int tc = c + kColStep[k], tr = r + kRowStep[k];
        // The approach line starts one step beyond the target, the withdrawal line one step behind
        // the origin. Moving from (3;2) with k = 6 lands on (4;2), which gives (5;2) and (2;2).
        const int firsts[2][2] = {{tc + kColStep[k], tr + kRowStep[k]},
                                  {c - kColStep[k], r - kRowStep[k]}};
        MasterPosition results[2];
        for (int i = 0; i < 2 && fault.empty(); ++i) {
            Board chosen = b;
            MasterTurnState twinChosen = twin;
            const bool byBoard = chosen.chooseCapture(firsts[i][0], firsts[i][1]) == 0;
            const bool byTwin = twinChosen.choose(firsts[i][0], firsts[i][1]);
            steps.push_back({int8_t(firsts[i][0]), int8_t(firsts[i][1]), 0});
            if (!byBoard || !byTwin) {
                fault = "first pawn of a line refused as a choice after " + describe(steps);
            } else {
                // Kept before the walk goes on, as the yardstick for the other points tried below.
                results[i] = twinChosen.position();
                stoppingPoint(chosen, twinChosen, steps);
                if (fault.empty()) expand(chosen, twinChosen, steps);
            }
            steps.pop_back();
        }
        for (int pr = 0; pr < kRows && fault.empty(); ++pr) {
            for (int pc = 0; pc < kCols && fault.empty(); ++pc) {
                Board chosen = b;
                MasterTurnState twinChosen = twin;
                ++tried;
                // A point refused by both sides is agreement too; only accepted ones have their
                // pawns compared.
                const bool byBoard = chosen.chooseCapture(pc, pr) == 0;
                const bool byTwin = twinChosen.choose(pc, pr);
                if (byBoard != byTwin) {
                    fault = "choice (" + std::to_string(pc) + ";" + std::to_string(pr) +
                            ") differs after " + describe(steps);
                } else if (byBoard && !samePawns(chosen, twinChosen.position())) {
                    fault = "choice (" + std::to_string(pc) + ";" + std::to_string(pr) +
                            ") removes other pawns on the board after " + describe(steps);
                } else if (byBoard && !(twinChosen.position() == results[0]) &&
                           !(twinChosen.position() == results[1])) {
                    fault = "choice (" + std::to_string(pc) + ";" + std::to_string(pr) +
                            ") removes neither line after " + describe(steps);
                }
            }
        }
    }

    // Checks a point where the turn could end: same pawns, and the same answer to ending the turn.
    // The board shows its answer by whether currentPlayer changes. The end is tried on copies
    // because the caller may still extend the chain from here.
    void stoppingPoint(const Board& b, const MasterTurnState& twin, Steps& steps) {
        if (!samePawns(b, twin.position())) {
            fault = "pawns differ after " + describe(steps);
            return;
        }
        Board passed = b;
        passed.switchPlayer();
        MasterTurnState twinPassed = twin;
        const bool byTwin = twinPassed.pass();
        if ((passed.currentPlayer != b.currentPlayer) != byTwin) {
            fault = "end of turn differs after " + describe(steps);
            return;
        }
        // Stored after the pass, as the walker's positions also are, so the two maps can be
        // compared directly.
        turns[describe(steps)] = twinPassed.position();
    }
};

}  // namespace

TwinComparison compareWithBoard(const MasterPosition& p) {
    TwinComparison out;
    const Board start = boardOf(p);
    // If the board gives the turn to the other colour, none of the comparisons below would mean
    // anything.
    if (start.currentPlayer != p.toMove) {
        out.fault = "the board does not start the turn of " + describe(p);
        return out;
    }

    // The walker's turns, replayed on the board step by step.
    std::map<std::string, MasterPosition> listed;
    auto visit = [&](const MasterPosition& after, const MasterStep* steps, int n) {
        // The visitor has no way to stop the walker, so after a fault the remaining turns are
        // skipped here.
        if (!out.fault.empty()) return;
        const Steps s(steps, steps + n);
        Board b = start;
        MasterTurnState twin(p);
        for (int i = 0; i < n; ++i) {
            const MasterStep& st = steps[i];
            if (b.move(st.col, st.row, st.direction) != 0 || !twin.play(st)) {
                out.fault = "step " + std::to_string(i + 1) + " of " + describe(s) + " refused";
                return;
            }
            if (!samePawns(b, twin.position())) {
                out.fault =
                    "pawns differ after step " + std::to_string(i + 1) + " of " + describe(s);
                return;
            }
        }
        // The end of the turn is tried on a copy, so `b` still shows whether a choice was left
        // open.
        Board passed = b;
        passed.switchPlayer();
        if (b.isWaitingCapture || passed.currentPlayer == b.currentPlayer) {
            out.fault = "the board cannot end the turn " + describe(s);
            return;
        }
        if (!samePawns(passed, after) || passed.currentPlayer != after.toMove) {
            out.fault = "the turn " + describe(s) + " ends elsewhere on the board";
            return;
        }
        // emplace refuses a key already present, which exposes a turn the walker produced twice.
        if (!listed.emplace(describe(s), after).second)
            out.fault = "the turn " + describe(s) + " is listed twice";
    };
    out.turns = MasterRules::forEachTurn(p, visit);
    if (!out.fault.empty()) {
        out.fault += " in " + describe(p);
        return out;
    }

    BoardWalk walk{p, {}, 0, {}};
    Steps steps;
    walk.expand(start, MasterTurnState(p), steps);
    out.boardSteps = walk.tried;
    if (!walk.fault.empty()) {
        out.fault = walk.fault + " in " + describe(p);
        return out;
    }
    // The maps are compared by step text and by position reached. A turn found only by the blind
    // walk is looked for first, so that it can be named.
    if (walk.turns != listed) {
        for (const auto& [s, after] : walk.turns) {
            if (!listed.count(s)) {
                out.fault = "the board plays " + s + ", which the walker lacks, in " + describe(p);
                return out;
            }
        }
        out.fault = "the walker lists turns the board does not play in " + describe(p);
    }
    return out;
}
