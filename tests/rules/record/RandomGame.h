#pragma once
// Random games played on a real board, with the record of what was played
// and the board's state after every step: the reference that the notation and
// the recorder are checked against. Kinds of capture are read from the board
// (the capture bits of the moving pawn), never from the code under test.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Event.h"
#include "rules/board/Board.h"
#include "rules/record/GameRecord.h"

// Every step the board accepts now, tried on copies.
inline std::vector<Step> legalSteps(const Board& b) {
    std::vector<Step> out;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            for (int k = 0; k < 8; ++k) {
                const Vector2 t = Board::computeInverseDirection(c, r, 1 << k);
                const int tc = static_cast<int>(t.x), tr = static_cast<int>(t.y);
                if (!Board::onBoard(tc, tr)) continue;
                Board copy = b;
                if (copy.move(c, r, tc, tr) == 0) out.push_back({c, r, tc, tr, CaptureKind::None});
            }
    return out;
}

struct PlayedGame {
    GameRecord record;
    std::vector<BoardState> positions;  // after every step, a choice included
};

struct RandomGameOptions {
    int firstPlayer = 1;
    uint32_t velaMaster = 0;
    int maxTurns = 400;
    bool mayEndOnPendingChoice = true;
};

// Plays on `b`, which must be at the opening with no turn started. The vela
// restriction ends as the match series ends it on the main board: after a
// recomputation that finds the vela master at 5 pawns or fewer.
inline PlayedGame playRandomGame(Board& b, std::mt19937& rng, const RandomGameOptions& o) {
    PlayedGame g;
    g.record.firstPlayer = o.firstPlayer;
    g.record.velaMaster = o.velaMaster;
    b.velaMasterPlayer = o.velaMaster;
    engine::Subscription survey = b.onBoardUpdated.subscribe([&b] {
        if (b.velaMasterPlayer != 0 && b.countPawn(static_cast<int>(b.velaMasterPlayer)) <= 5)
            b.velaMasterPlayer = 0;
    });
    const auto chance = [&rng](int oneIn) { return rng() % static_cast<unsigned>(oneIn) == 0; };
    b.switchPlayer(o.firstPlayer);
    bool over = false;
    for (int turn = 0; turn < o.maxTurns && !over; ++turn) {
        std::vector<Step> options = legalSteps(b);
        if (options.empty()) {  // the player to move is blocked: the other one won
            g.record.result = GameResult::won(~b.currentPlayer & 3);
            over = true;
            break;
        }
        const int mover = b.currentPlayer;
        g.record.turns.emplace_back();
        while (!options.empty()) {
            Step s = options[rng() % options.size()];
            const uint32_t word = b.getPawnAt(s.fromCol, s.fromRow);
            const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
            const bool approach = word & (static_cast<uint32_t>(d) << 16);
            const bool withdrawal = word & (static_cast<uint32_t>(d) << 24);
            if (b.move(s.fromCol, s.fromRow, s.toCol, s.toRow) != 0) std::abort();
            if (approach && withdrawal) {
                if (o.mayEndOnPendingChoice && chance(25)) {
                    s.kind = CaptureKind::Pending;
                    over = true;
                } else {
                    s.kind = chance(2) ? CaptureKind::Approach : CaptureKind::Withdrawal;
                    const Vector2 v = s.kind == CaptureKind::Approach
                                          ? Board::computeInverseDirection(s.toCol, s.toRow, d)
                                          : Board::computeInverseDirection(s.fromCol, s.fromRow,
                                                                           Board::opposite(d));
                    if (b.chooseCapture(static_cast<int>(v.x), static_cast<int>(v.y)) != 0)
                        std::abort();
                }
            } else {
                s.kind = approach     ? CaptureKind::Approach
                         : withdrawal ? CaptureKind::Withdrawal
                                      : CaptureKind::None;
            }
            g.record.turns.back().steps.push_back(s);
            g.positions.push_back(b.state());
            if (b.countPawn(~mover & 3) == 0) {
                g.record.result = GameResult::won(mover);
                over = true;
            }
            // Going on is optional: now and then a chain stops early.
            if (over || chance(6)) break;
            options = legalSteps(b);
        }
        if (!over) b.switchPlayer();
    }
    // The last turn was passed to a player who cannot move.
    if (!over && !g.record.turns.empty() && legalSteps(b).empty())
        g.record.result = GameResult::won(~b.currentPlayer & 3);
    if (!g.record.finished()) {
        const int someone = 1 + static_cast<int>(rng() % 2);
        switch (rng() % 7) {
            case 0:
                g.record.result = GameResult::gaveUp(someone);
                break;
            case 1:
                g.record.result = GameResult::timedOut(someone);
                break;
            case 2:
                g.record.result = GameResult::drawAgreed();
                break;
            case 3:
                g.record.result = GameResult::draw();
                break;
            case 4:
                g.record.result = GameResult::won(someone);
                break;
            default:
                break;  // still in progress
        }
    }
    return g;
}

// The first random game, from `seed` on, in which the moves take every pawn
// of `loser`: the game ends on the board.
inline PlayedGame gameWonOnTheBoard(int loser, unsigned seed = 0) {
    for (;; ++seed) {
        std::mt19937 rng(seed);
        Board b;
        b.map = Board::LINK_MAP;
        b.board = Board::INITIAL_POSITION;
        b.updateBoard();
        RandomGameOptions options;
        options.mayEndOnPendingChoice = false;
        PlayedGame g = playRandomGame(b, rng, options);
        if (g.record.result == GameResult::won(~loser & 3) && b.countPawn(loser) == 0) return g;
    }
}
