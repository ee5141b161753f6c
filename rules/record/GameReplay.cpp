#include "rules/record/GameReplay.h"

#include <algorithm>
#include <utility>

const BoardState& GameReplay::at(std::size_t position) const {
    if (position == 0 || steps.empty()) return opening;
    return steps[std::min(position, steps.size()) - 1].after;
}

Parsed<GameReplay> replayGame(const GameRecord& record) {
    GameReplay replay;
    {
        Board opening;
        opening.map = Board::LINK_MAP;
        opening.board = Board::INITIAL_POSITION;
        opening.velaMasterPlayer = record.velaMaster;
        opening.updateBoard();
        replay.opening = opening.state();
    }
    // The record goes through its own text: the parser is the one place that
    // plays a record on a board, choices and the vela rule included.
    MoveTextSetup setup;
    setup.firstPlayer = record.firstPlayer;
    setup.velaMaster = record.velaMaster;
    Parsed<GameRecord> played = parseMoveText(
        writeMoveText(record), setup,
        [&](const Board& after, const Step& step, std::size_t turn, std::size_t index) {
            replay.steps.push_back({step, turn, index, record.playerOfTurn(turn), after.state()});
        });
    if (!played) return played.error();
    return replay;
}
