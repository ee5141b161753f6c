/*
 * Finds the text label on its own object once at start, then rewrites it every fixed step. The
 * base class decides whether there is a login to report on; only then does it ask the subclass for
 * its value through valueOf().
 */
#include "online/LobbyCounters.h"

#include "engine/core/GameObject.h"
#include "online/SmartFoxManager.h"

void LobbyCounter::start() {
    text = gameObject().getComponent<engine::Text>();
}

void LobbyCounter::fixedUpdate() {
    engine::Text* label = text.get();
    if (!label) return;
    SmartFoxManager& manager = SmartFoxManager::getInstance();
    // A name typed by a player is shown as typed: plain text, never markup.
    label->setText(manager.LoginSuccess() ? valueOf(manager) : "...");
}

// Without a client this gives the same dots as the logged-out state.
std::string DisplayPlayerCount::valueOf(SmartFoxManager& manager) const {
    gameserver::Client* client = manager.smarFox();
    return client ? std::to_string(client->userCount()) : "...";
}

std::string DisplayRoomCount::valueOf(SmartFoxManager& manager) const {
    gameserver::Client* client = manager.smarFox();
    return client ? std::to_string(client->roomList().size()) : "...";
}

std::string DispName::valueOf(SmartFoxManager& manager) const {
    return manager.PlayerName();
}
