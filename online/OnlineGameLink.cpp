/*
 * Works out on each call, with nothing cached, which session carries the online game: the current
 * one, otherwise that of a SmartFoxManager that already exists. The lookups that go through
 * session() answer null or an empty name when there is neither. quit() instead chooses its path by
 * the kind of the current session.
 */
#include "online/OnlineGameLink.h"

#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "online/GameSession.h"
#include "online/LoginInterface.h"
#include "online/SmartFoxManager.h"
#include "rules/match/Match.h"

namespace OnlineGameLink {

GameSession* session() {
    if (GameSession* s = GameSession::current()) return s;
    SmartFoxManager* m = SmartFoxManager::existing();
    return m ? &m->session() : nullptr;
}

LoginInterface* hostRoomGame() {
    // Asks for the current session directly, so the manager's session, the fallback in session(),
    // is not considered here.
    GameSession* s = GameSession::current();
    if (!s || !s->hostRooms()) return nullptr;
    return s->gameObject().getComponent<LoginInterface>();
}

gameserver::Client* client() {
    GameSession* s = session();
    return s ? s->client() : nullptr;
}

std::string playerName() {
    GameSession* s = session();
    return s ? s->playerName() : std::string();
}

gameserver::RoomPtr gameRoom() {
    GameSession* s = session();
    return s ? s->gameRoom() : nullptr;
}

void quit() {
    if (GameSession* s = GameSession::current(); s && s->hostRooms()) {
        engine::Settings& settings = engine::Settings::instance();
        settings.setInt("isOnline", 0);
        settings.save();
        if (Match* match = findMatch()) match->leaveOnline();
        s->client()->joinRoom(s->lobbyRoom());
        return;
    }
    SmartFoxManager::getInstance().quitOnline();
}

}  // namespace OnlineGameLink
