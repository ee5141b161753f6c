#pragma once
// Small helpers for the rules tests: boards drawn as pictures and a recorder of
// every board event in the order they fire.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "rules/board/Board.h"
#include "tests/rules/board/BoardPrinter.h"

// Five rows of nine characters: 'w' white, 'b' black, anything else empty.
// The result has the real link map and no turn started (currentPlayer 0).
inline Board drawnBoard(const std::array<const char*, 5>& rows) {
    Board b;
    b.map = Board::LINK_MAP;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            b.board[r][c] = rows[r][c] == 'w'   ? Board::PAWN_IS_WHITE
                            : rows[r][c] == 'b' ? Board::PAWN_IS_BLACK
                                                : Board::PAWN_IS_NONE;
    b.updateBoard();
    return b;
}

inline Board openingBoard() {
    Board b;
    b.map = Board::LINK_MAP;
    b.board = Board::INITIAL_POSITION;
    b.updateBoard();
    return b;
}

inline uint32_t pawnAt(const Board& b, int col, int row) {
    return b.getPawnAt(col, row) & Board::MASK_PAWN;
}

class EventLog {
public:
    explicit EventLog(Board& b) {
        subs_.push_back(b.onPlayerSwitched.subscribe([this](int p) { add("P" + n(p)); }));
        subs_.push_back(b.onBoardUpdated.subscribe([this] { add("U"); }));
        subs_.push_back(b.onPawnMoved.subscribe(
            [this](int fc, int fr, int tc, int tr) { add("M" + n(fc) + n(fr) + n(tc) + n(tr)); }));
        subs_.push_back(b.onPawnTaken.subscribe([this](int c, int r) { add("T" + n(c) + n(r)); }));
        subs_.push_back(
            b.onCaptureChosen.subscribe([this](int c, int r) { add("C" + n(c) + n(r)); }));
        subs_.push_back(
            b.onPawnMovedPositionRotation.subscribe([this](int c, int r, float angle, int count) {
                add("R" + n(c) + n(r) + "@" + n(static_cast<int>(angle)) + "#" + n(count));
            }));
        subs_.push_back(b.onGameOver.subscribe([this](int w) { add("G" + n(w)); }));
        subs_.push_back(b.onBoardReset.subscribe([this] { add("X"); }));
    }
    // Events since the last call, space separated, e.g. "T40 T41 U M4342 R43@90#1".
    std::string take() {
        std::string out;
        for (const auto& e : seen_) out += (out.empty() ? "" : " ") + e;
        seen_.clear();
        return out;
    }

private:
    static std::string n(int v) { return std::to_string(v); }
    void add(std::string e) { seen_.push_back(std::move(e)); }
    std::vector<engine::Subscription> subs_;
    std::vector<std::string> seen_;
};
