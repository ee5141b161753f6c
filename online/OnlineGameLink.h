#pragma once
// The online game being played, for the in-game components (the bridge, the
// colours, the draw dialog, the leaving): its session (GameSession), which is
// the current game room's: SmartFoxManager's in a preset-room game, the
// host-room lobby's (LoginInterface) in a host-room game. Nothing here
// searches the scene; the components take the session once and keep it.
#include <string>

#include "gameserver/client/Client.h"

class GameSession;
class LoginInterface;

namespace OnlineGameLink {

// The session of the game room this device is in; else the preset-room
// manager's, when there is one (never made here).
GameSession* session();
// The host-room client while it is logged in and in a game room, else none.
LoginInterface* hostRoomGame();
// The game's client while logged in, else none.
gameserver::Client* client();
// The name the local player is logged in under on that client.
std::string playerName();
// The room of the game: the client's current room when it is a game room.
gameserver::RoomPtr gameRoom();
// Back to the lobby room of the game's connection, online play over.
void quit();

}  // namespace OnlineGameLink
