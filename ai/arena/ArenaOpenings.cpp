/*
 * Turns opening-book text into starting positions, and a list of master steps back into a notation
 * turn. Book text is cut into blocks at empty lines; parseMoveText checks each block and yields
 * its record, while a callback keeps the latest board, which becomes the starting position. In the
 * other direction, the steps are replayed on a MasterTurnState, and what each one changes there
 * tells its capture kind.
 */
#include "ai/arena/ArenaOpenings.h"

#include <bit>
#include <fstream>
#include <sstream>

#include "ai/master/MasterCheck.h"

#ifndef QUILLON_SOURCE_DIR
// Without a definition from the build, the default book is looked for relative to the working
// directory.
#define QUILLON_SOURCE_DIR "."
#endif

using namespace MasterGeometry;

Parsed<std::vector<ArenaOpening>> parseOpeningBook(std::string_view text) {
    std::vector<ArenaOpening> book;
    int number = 0;     // the line read last
    int blockLine = 0;  // the first line of the opening being read
    std::string block;
    std::size_t pos = 0;
    auto finish = [&]() -> std::optional<NotationError> {
        if (block.empty()) return std::nullopt;
        ArenaOpening opening;
        opening.line = blockLine;
        Board last;
        Parsed<GameRecord> r = parseMoveText(
            block, MoveTextSetup{Board::PAWN_IS_WHITE, 0, blockLine},
            [&](const Board& after, const Step&, std::size_t, std::size_t) { last = after; });
        // Emptied before the result is checked, so the next line read starts a new block with its
        // own blockLine.
        block.clear();
        if (!r) return r.error();
        const std::size_t turns = r.value().turns.size();
        // Four turns make two rounds and pass; three would leave black to move. Refusing zero
        // turns also ensures that the callback has filled `last`.
        if (turns == 0 || turns % 2 != 0 || r.value().finished())
            return NotationError{blockLine, 1,
                                 "expected an opening of whole rounds (white's and black's "
                                 "turns) and no result, found " +
                                     std::to_string(turns) + " turns" +
                                     (r.value().finished() ? " and a result" : "")};
        opening.record = std::move(r.value());
        opening.after = masterPositionOf(last);
        // Whole rounds end with black's turn, so white is next whatever side the board after the
        // final step shows.
        opening.after.toMove = Board::PAWN_IS_WHITE;
        book.push_back(std::move(opening));
        return std::nullopt;
    };
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            if (auto e = finish()) return *e;
            continue;
        }
        if (block.empty()) blockLine = number;
        block.append(line).push_back('\n');
    }
    // Text that stops without a line break leaves its last block unfinished here; otherwise the
    // block is already empty and this does nothing.
    if (auto e = finish()) return *e;
    return book;
}

Parsed<std::vector<ArenaOpening>> loadOpeningBook(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return NotationError{0, 0, "cannot read the opening book " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    return parseOpeningBook(text.str());
}

std::filesystem::path defaultOpeningBook() {
    return std::filesystem::path(QUILLON_SOURCE_DIR) / "bench" / "arena" / "openings.txt";
}

Turn notationTurn(const MasterPosition& before, const std::vector<MasterStep>& steps) {
    Turn turn;
    MasterTurnState state(before);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const MasterStep& s = steps[i];
        if (s.direction == 0) continue;  // the choice, read with its move
        const int from = pointOf(s.col, s.row);
        // The direction is a single bit and its position selects the ray: 4 gives index 2.
        const int k = std::countr_zero(unsigned(s.direction));
        const Tables::Ray& ray = tables().rays[from][k];
        const PointSet theirsBefore = state.position().theirs();
        state.play(s);
        const PointSet removed = theirsBefore & ~state.position().theirs();
        const int to = std::countr_zero(ray.to);
        Step step{s.col, s.row, colOf(to), rowOf(to), CaptureKind::None};
        if (removed & ray.beyond) {
            step.kind = CaptureKind::Approach;
        } else if (removed & ray.behind) {
            // Still pending after the move means no capture side is settled yet, so the following
            // choice step decides: naming the point beyond the destination is an approach,
            // otherwise a withdrawal.
            step.kind = CaptureKind::Withdrawal;
        } else if (state.pending() && i + 1 < steps.size() && steps[i + 1].direction == 0) {
            const MasterStep& c = steps[i + 1];
            step.kind = bit(pointOf(c.col, c.row)) == ray.beyond ? CaptureKind::Approach
                                                                 : CaptureKind::Withdrawal;
            // Played now so that the next move starts from the pawns left after the capture; the
            // loop then skips this choice.
            state.play(c);
        } else if (state.pending()) {
            step.kind = CaptureKind::Pending;
        }
        turn.steps.push_back(step);
    }
    return turn;
}
