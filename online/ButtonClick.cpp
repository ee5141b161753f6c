/*
 * Turns the release of a room button into joining that host's room, handing the object's own name
 * to the host-room client.
 */
#include "online/ButtonClick.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "online/LoginInterface.h"

void ButtonClick::onPointerUp(engine::PointerEvent&) {
    click();
}

void ButtonClick::click() {
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt("imclient", 1);
    settings.save();
    engine::GameObject* holder = onlineManager.get();
    // The holder's children are searched first; the whole scene is the fallback when the holder is
    // unset or carries none.
    LoginInterface* lobby = holder ? holder->getComponentInChildren<LoginInterface>(true) : nullptr;
    if (!lobby) lobby = scenes().findComponent<LoginInterface>();
    if (lobby)
        // The button bears the host's room name.
        lobby->chooseHostRoom(gameObject().name());
    else
        engine::Log::error("LoginInterface not found");
}

