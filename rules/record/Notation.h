#pragma once
// The game's notation (docs/notation.md): points named a-i and 1-5 as white
// sees the board, a turn written as the path of its pawn with the kind of
// every capture ("f3-e3W-d4A"), turns numbered by rounds, and the result.
//
//   1. f3-e3W d4-e3A
//   2. e2-e3A
//   black gives up
//
// The writer writes what a record holds. The parser reads a text and replays
// it on a board from the opening position, so a text it accepts is a game the
// rules allow; a text it refuses gets one error: where (line, column) and what
// was expected there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rules/board/Board.h"
#include "rules/record/GameRecord.h"

// --- Points -------------------------------------------------------------------
// "a1" is board point (0, 4), "i5" is (8, 0), the centre (4, 2) is "e3".
std::string pointName(int col, int row);
// The board point of a name; nullopt when it names none.
std::optional<std::pair<int, int>> pointOf(std::string_view name);

// --- Errors -------------------------------------------------------------------
struct NotationError {
    int line = 0;    // from 1
    int column = 0;  // from 1, in characters
    std::string message;
    bool newerFormat = false;  // a game file of a later format, not a damaged one

    // "line 3, column 7: expected ..."
    std::string text() const;
};

// A value, or the error that kept the text from giving one.
template <class T>
class Parsed {
public:
    Parsed(T value) : value_(std::move(value)) {}
    Parsed(NotationError error) : error_(std::move(error)) {}

    explicit operator bool() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const NotationError& error() const { return error_; }

private:
    std::optional<T> value_;
    NotationError error_;
};

// --- Writer -------------------------------------------------------------------
// "f3-e3W-d4A": the pawn's starting point, then each target with the kind of
// its capture (A, W, ? for a choice left pending, nothing without capture).
std::string writeTurn(const Turn& turn);
// "white wins", "black gives up", "white times out", "draw agreed", "draw";
// empty while the game is not over.
std::string writeResult(const GameResult& result);
// One line per round ("12. f3-e3W d4-e3A"), then the result on its own line.
std::string writeMoveText(const GameRecord& record);

// --- Parser -------------------------------------------------------------------
struct MoveTextSetup {
    int firstPlayer = 0;      // 1 or 2; 0: the colour of the first pawn that moves
    uint32_t velaMaster = 0;  // under the vela rule from the start; 0 for none
    int firstLine = 1;        // the line number of the text's first line, for errors
};

// Called after every step of the replay, choices included, with the board as
// the step left it.
using StepVisitor =
    std::function<void(const Board& after, const Step& step, std::size_t turn, std::size_t index)>;

Parsed<GameRecord> parseMoveText(std::string_view text, const MoveTextSetup& setup = {},
                                 const StepVisitor& afterStep = {});

// The player who won on the board when the record's moves end the game there:
// the last turn cannot go on and the other player has no pawn or no step left.
// 0 when the game could go on, the last choice is pending, or the moves are
// not a game the rules allow. A result that is not this winner's "wins" is
// refused by the parser.
int winnerOnBoard(const GameRecord& record);

// "white", "black"; "none" for anything else.
const char* colourName(int player);
