/*
 * Finds the move sequences a colour can play by trying steps on disposable board copies.
 * tryDirection judges a single step and returns the path and board of each outcome; exploreFrom
 * feeds those back into it depth first on behalf of enumeratePaths. hasAnyMove bypasses that
 * machinery and only looks for one accepted first move. The caller's cells are never changed.
 */
#include "ai/IASearch.h"

namespace {

constexpr uint32_t kFirstCaptureBit = 65536;

// A path is recorded before its extensions, so a chain of two moves yields both the one-step and
// the two-step candidate. The recursion ends where all eight directions are skipped or a branch
// may not be extended.
void exploreFrom(const IABoard& original, int col, int row, const Path& path, int lastDir,
                 uint8_t color, std::vector<Path>& out) {
    for (int k = 0; k < 8; ++k) {
        const auto d = static_cast<uint8_t>(1u << k);
        ExplorationStep step = IASearch::tryDirection(original, col, row, path, lastDir, color, d);
        if (step.kind == ExplorationStep::Kind::Skipped) continue;
        const int branches = step.kind == ExplorationStep::Kind::Choice ? 2 : 1;
        for (int b = 0; b < branches; ++b) {
            ExplorationBranch& branch = step.branches[b];
            out.push_back(branch.path);
            if (!branch.extend) continue;
            // Only the cells carry over: the copy begins with fresh turn variables, while dirty
            // marks in the cell words still make tryDirection skip those points.
            IABoard next(branch.board->getBoard(), color);
            exploreFrom(next, step.toCol, step.toRow, branch.path, d, color, out);
        }
    }
}

}  // namespace

namespace IASearch {

ExplorationStep tryDirection(const IABoard& original, int fromCol, int fromRow, const Path& path,
                             int lastDir, uint8_t color, uint8_t d) {
    ExplorationStep step;
    // A first step passes lastDir 0, which no single-bit direction equals, so this bars only
    // repeating the previous direction.
    if (d == lastDir) return step;
    auto sandBox = std::make_unique<IABoard>(original.getBoard(), color);
    if (!(sandBox->finalPath(fromCol, fromRow) & d)) return step;
    const Vector2 to = Board::computeInverseDirection(fromCol, fromRow, d);
    const int toCol = static_cast<int>(to.x), toRow = static_cast<int>(to.y);
    if (!Board::onBoard(toCol, toRow)) return step;
    if (sandBox->getPawnAt(toCol, toRow) & Board::POSITION_IS_DIRTY) return step;
    // A first step may be any move; every later step must capture.
    if (!path.empty() && sandBox->getPawnAt(fromCol, fromRow) < kFirstCaptureBit) return step;
    if (sandBox->move(fromCol, fromRow, d) != 0) return step;

    Path tmp = path;
    tmp.push_back(makeStep(fromCol, fromRow, d));
    // Callers continue from this landing point, not from the path's last step, which after a
    // choice names a captured pawn's point.
    step.toCol = toCol;
    step.toRow = toRow;

    if (!sandBox->isWaitingCapture) {
        step.kind = ExplorationStep::Kind::Moved;
        // The rules end the turn after a first move that captured nothing.
        step.branches[0].extend = !sandBox->movedWithoutCapture;
        step.branches[0].path = std::move(tmp);
        step.branches[0].board = std::move(sandBox);
        return step;
    }

    // Both ways: the first pawn of each line names its choice. The choice is
    // made on a whole copy of the board, which still knows the move's
    // direction, so the chosen line is removed entirely as on the game board.
    step.kind = ExplorationStep::Kind::Choice;
    // For a move from (3,2) to (4,2), the approach point is (5,2) and the withdrawal point (2,2).
    const uint8_t back = Board::opposite(d);
    const Vector2 approach = Board::computeInverseDirection(toCol, toRow, d);
    const Vector2 withdrawal = Board::computeInverseDirection(fromCol, fromRow, back);
    const Vector2 points[2] = {approach, withdrawal};
    for (int b = 0; b < 2; ++b) {
        const int c = static_cast<int>(points[b].x), r = static_cast<int>(points[b].y);
        // The first branch must copy the board, because the second takes it over and leaves
        // sandBox null.
        auto chosen = b == 0 ? std::make_unique<IABoard>(*sandBox) : std::move(sandBox);
        chosen->chooseCapture(c, r);
        ExplorationBranch& branch = step.branches[b];
        branch.path = tmp;
        // Direction 0 tells a choice from a move, whose direction has one bit set.
        branch.path.push_back(makeStep(c, r, 0));
        branch.board = std::move(chosen);
        branch.extend = true;
    }
    return step;
}

std::vector<Path> enumeratePaths(const CellGrid& cells, uint8_t color) {
    std::vector<Path> out;
    const IABoard root(cells, color);
    for (int row = 0; row < Board::rowsCount; ++row) {
        for (int col = 0; col < Board::colsCount; ++col) {
            if (!(root.getPawnAt(col, row) & Board::PAWN_IS_ACTIVE)) continue;
            // The empty path exempts this first step from the rule that later steps must capture.
            exploreFrom(IABoard(cells, color), col, row, {}, 0, color, out);
        }
    }
    return out;
}

bool hasAnyMove(const CellGrid& cells, uint8_t color) {
    const IABoard root(cells, color);
    for (int row = 0; row < Board::rowsCount; ++row) {
        for (int col = 0; col < Board::colsCount; ++col) {
            if (!(root.getPawnAt(col, row) & Board::PAWN_IS_ACTIVE)) continue;
            for (int k = 0; k < 8; ++k) {
                // Each direction gets its own board, so one trial cannot influence the next.
                IABoard trial(cells, color);
                if (trial.move(col, row, static_cast<uint8_t>(1u << k)) == 0) return true;
            }
        }
    }
    return false;
}

}  // namespace IASearch
