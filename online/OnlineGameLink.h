#pragma once
// The connection of the online game being played. A preset-room game is
// played over SmartFoxManager's connection; a host-room game over the one
// the host-room lobby made (LoginInterface on SmartFoxConnection's client),
// which entered the game room and replays the peer's moves. The in-game
// components (the bridge, the colours, the draw dialog, the leaving) send
// and look through here, so that both kinds of game relay their moves.
//
// The host-room lobby reads the codes 4 to 7 as a pause and a give-up and
// knows no 3 or 8 to 10: in a host-room game the draw steps are not sent,
// and a game that this device loses is told as its give-up.
#include <string>

#include "gameserver/client/Client.h"

class LoginInterface;

namespace OnlineGameLink {

// The host-room client while it is logged in and in a game room, else none.
LoginInterface* hostRoomGame();
// The game's client while logged in (host-room game first), else none.
gameserver::Client* client();
// The name the local player is logged in under on that client.
std::string playerName();
// The room of the game: the client's current room when it is a game room.
gameserver::RoomPtr gameRoom();
// One move message on the game's connection (sent only while the scene's
// match is online).
void send(int operation, int fromCol, int fromRow, int toCol, int toRow);
// Back to the lobby room of the game's connection, online play over.
void quit();

}  // namespace OnlineGameLink
