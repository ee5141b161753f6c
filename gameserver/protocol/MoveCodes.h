#pragma once
// The move message of an online game, as both the game and the server read
// it: five integer user variables of the sender, set together in one request.
// "turn" holds the operation code below, the others the points it names
// (unused ones are 0). docs/protocol.md has the table.
//
// Both lobbies send and read these values. Older host-room clients read 4 to
// 7 otherwise (a pause, its end and the two give-ups) and know no 3 or 8 to
// 10; a client that reads this table says so with the user variable
// kMoveTableVariable = 1, set once after its login, before it enters any
// room, so that every room's user list carries it. A host-room peer without
// it is spoken to and heard in the older reading (LegacyHostRoomCode).
#include <cstdint>
#include <optional>

namespace gameserver {

inline constexpr const char* kMoveCodeVariable = "turn";
inline constexpr const char* kMoveFromColVariable = "fromcol";
inline constexpr const char* kMoveFromRowVariable = "fromrow";
inline constexpr const char* kMoveToColVariable = "colAt";
inline constexpr const char* kMoveToRowVariable = "rowAt";
inline constexpr const char* kMoveTableVariable = "moveTable";

enum class MoveCode : std::int32_t {
    Step = 0,           // the pawn on (fromcol, fromrow) goes to (colAt, rowAt)
    EndOfTurn = 1,      // the player who moved passes the turn
    CaptureChoice = 2,  // of a step that captures both ways: the pawn at (colAt, rowAt) is taken
    DrawOffer = 3,
    WhiteAcceptsDraw = 4,
    WhiteRefusesDraw = 5,
    BlackAcceptsDraw = 6,
    BlackRefusesDraw = 7,
    BlackWins = 8,  // the sender's game is over with that result
    WhiteWins = 9,
    Drawn = 10,
};

// The older host-room reading of 4 to 7; nothing else differs.
enum class LegacyHostRoomCode : std::int32_t {
    Pause = 4,
    Resume = 5,
    BlackGaveUp = 6,  // the room's client, who plays black
    WhiteGaveUp = 7,  // the room's host, who plays white
};

inline constexpr std::int32_t wireValue(MoveCode code) {
    return static_cast<std::int32_t>(code);
}
inline constexpr std::int32_t wireValue(LegacyHostRoomCode code) {
    return static_cast<std::int32_t>(code);
}

// The code of that value; nothing for a value outside the table.
inline constexpr std::optional<MoveCode> moveCode(std::int32_t value) {
    if (value < wireValue(MoveCode::Step) || value > wireValue(MoveCode::Drawn))
        return std::nullopt;
    return static_cast<MoveCode>(value);
}

// The steps of the game itself, as a referee checks them.
inline constexpr bool isStep(MoveCode code) {
    return code == MoveCode::Step || code == MoveCode::EndOfTurn || code == MoveCode::CaptureChoice;
}

}  // namespace gameserver
