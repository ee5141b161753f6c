/*
 * Keeps one lobby line in step with the server's room and makes its button join or leave. The text
 * of roomName is the lookup key: fixedUpdate() finds the room by it, refreshes the count and the
 * button, and calls launchGame() once two users are present; joinRoom() compares the same text
 * with the joined room. Until the manager is logged in, smarFox() gives null and the line stays as
 * it was.
 */
#include "online/RoomInfoDisplay.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "localization/TextLocalization.h"
#include "online/SmartFoxManager.h"
#include "setup/LoadScene.h"

namespace {
constexpr const char* kDefaultTheme = "SIMPLEWOOD";
}

void RoomInfoDisplay::onEnable() {
    gameLaunched = false;
}

void RoomInfoDisplay::setRoomName(const std::string& s) {
    if (engine::Text* t = roomName.get()) t->setText(s);
}

void RoomInfoDisplay::fixedUpdate() {
    engine::Text* nameLabel = roomName.get();
    if (!nameLabel) return;
    SmartFoxManager& manager = SmartFoxManager::getInstance();
    gameserver::Client* client = manager.smarFox();
    if (!client) return;
    const gameserver::RoomPtr room = client->getRoomByName(nameLabel->text());
    if (!room) return;

    engine::Button* b = button.get();
    const int users = room->userCount();
    if (engine::Text* count = playerCount.get()) {
        switch (users) {
            case 2:
                count->setText("2/2");
                break;
            case 1:
                count->setText("1/2");
                break;
            case 0:
                count->setText("0/2");
                break;
            default:
                count->setText("?/?");
        }
    }
    // A count other than 0, 1 or 2 leaves the button as it last was.
    if (b && users == 2) b->interactable = false;
    if (b && (users == 1 || users == 0)) b->interactable = true;

    const auto joined = client->joinedRooms();
    const bool mine = joined.empty() || joined.front()->name() == room->name();
    if (engine::Text* label = buttonText.get())
        label->setText(TextLocalization::Get(mine ? "leave" : "join"));

    // The flag is set before the launch because this runs at every fixed step and would otherwise
    // load the scene again for as long as the room stays full.
    if (room->userList().size() > 1 && !gameLaunched) {
        gameLaunched = true;
        launchGame(*room);
    }
}

void RoomInfoDisplay::launchGame(const gameserver::Room& room) {
    engine::Settings& settings = engine::Settings::instance();
    // The default theme is stored, not just used, since the scene call below reads the name back
    // from the settings.
    if (settings.getString("miniName").empty()) {
        settings.setString("miniName", kDefaultTheme);
        settings.save();
    }
    const auto& users = room.userList();
    if (users.size() < 2) return;
    settings.setString("nameJWhite", users[0]->name());
    settings.setString("nameJBlack", users[1]->name());
    settings.save();
    engine::Log::info("Game in " + room.name() + ": " + users[0]->name() + " (white) against " +
                      users[1]->name() + " (black)");
    LoadScene::instance().callScene(settings.getString("miniName"));
}

void RoomInfoDisplay::joinRoom() {
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("isOnline", 1);
    settings.save();
    SmartFoxManager& manager = SmartFoxManager::getInstance();
    gameserver::Client* client = manager.smarFox();
    if (!client) return;
    engine::Text* nameLabel = roomName.get();
    const std::string name = nameLabel ? nameLabel->text() : std::string();
    const auto joined = client->joinedRooms();
    // The test mirrors the label's: from "Lobby", a line named "A" joins "A"; once in "A", the
    // same press goes back to DEFAULT_ROOM.
    if (!joined.empty() && joined.front()->name() != name)
        client->joinRoom(name);
    else
        client->joinRoom(SmartFoxManager::DEFAULT_ROOM);
}
