#pragma once
// The move message of an online game: five integer user variables of the
// sender, "turn" (the operation code), "fromcol", "fromrow", "colAt" and
// "rowAt", always set together; unused values are 0. The game server keeps
// them as the sender's variables and raises a variables update at the other
// user of the room for every request, the same values twice included.
//
// Shared by the two connections that carry it (SmartFoxManager and the
// host-room client LoginInterface); the codes and their one reading are in
// gameserver/protocol/MoveCodes.h, the partner's messages go through
// GameSession.
#include <cstdint>
#include <optional>
#include <string>

#include "gameserver/client/Client.h"

struct MoveMessage {
    std::int32_t turn = 0;
    std::int32_t fromCol = 0;
    std::int32_t fromRow = 0;
    std::int32_t toCol = 0;  // "colAt"
    std::int32_t toRow = 0;  // "rowAt"
    friend bool operator==(const MoveMessage&, const MoveMessage&) = default;
};

namespace MoveMessages {

// In the order they are sent.
gameserver::VarList toVariables(const MoveMessage& message);
// The five values the user holds now; nothing when one of them is missing.
std::optional<MoveMessage> read(const gameserver::User& user);

// Sends the message on `client` while the scene's match is online; logs what it
// sends. False when nothing was sent (not online, no client).
bool send(gameserver::Client* client, const MoveMessage& message);

// A message is played only when it comes from the other user of the game
// room this client is in now: not from itself, not from someone met in a
// lobby or a room it has left.
bool fromGamePartner(const gameserver::Client& client, const gameserver::UserPtr& sender);

// When set (autoplay runs), every message sent and every message played is
// also logged with the machine's monotonic clock in microseconds, so the
// time from one device's move to its replay on the other can be measured
// from the two logs: "Move timing sent CODE US SEAT" / "Move timing played
// CODE US SEAT". SEAT is the side whose turn the message belongs to on this
// board, "local" or "remote": for an end of turn the turn that ends.
extern bool logTiming;
void logTimingOf(const char* what, const MoveMessage& message);

// "from (row, col) to (row, col)", for the log.
std::string describe(const MoveMessage& message);

}  // namespace MoveMessages
