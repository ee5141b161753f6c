#include "online/OnlineGameLink.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "online/LoginInterface.h"
#include "online/SmartFoxManager.h"
#include "rules/match/Match.h"

namespace OnlineGameLink {

namespace {
gameserver::RoomPtr currentGameRoom(const gameserver::Client& c) {
    const auto joined = c.joinedRooms();
    if (joined.empty() || !joined.front()->isGame()) return nullptr;
    return joined.front();
}
}  // namespace

LoginInterface* hostRoomGame() {
    if (!engine::Engine::exists()) return nullptr;
    LoginInterface* lobby = engine::Engine::instance().scenes().findComponent<LoginInterface>();
    gameserver::Client* c = lobby ? lobby->client() : nullptr;
    if (!c || !c->isLoggedIn()) return nullptr;
    const gameserver::RoomPtr room = currentGameRoom(*c);
    return room && room->name() != LoginInterface::LOBBY_ROOM ? lobby : nullptr;
}

gameserver::Client* client() {
    if (LoginInterface* lobby = hostRoomGame()) return lobby->client();
    SmartFoxManager* m = SmartFoxManager::existing();
    return m ? m->smarFox() : nullptr;
}

std::string playerName() {
    if (LoginInterface* lobby = hostRoomGame()) return lobby->playerName;
    return SmartFoxManager::getInstance().PlayerName();
}

gameserver::RoomPtr gameRoom() {
    if (LoginInterface* lobby = hostRoomGame()) return currentGameRoom(*lobby->client());
    SmartFoxManager* m = SmartFoxManager::existing();
    return m ? m->currentRoom : nullptr;
}

void send(int operation, int fromCol, int fromRow, int toCol, int toRow) {
    if (LoginInterface* lobby = hostRoomGame()) {
        lobby->SendMoveEvent(operation, fromCol, fromRow, toCol, toRow);
        return;
    }
    SmartFoxManager::getInstance().SendMoveEvent(operation, fromCol, fromRow, toCol, toRow);
}

void quit() {
    if (LoginInterface* lobby = hostRoomGame()) {
        engine::Settings& settings = engine::Settings::instance();
        settings.setInt("isOnline", 0);
        settings.save();
        if (Match* match = findMatch()) match->leaveOnline();
        lobby->client()->joinRoom(LoginInterface::LOBBY_ROOM);
        return;
    }
    SmartFoxManager::getInstance().quitOnline();
}

}  // namespace OnlineGameLink
