/*
 * Keeps the connect button locked until the preset-room connection is up, and passes the name and
 * login requests on to the connection's manager.
 */
#include "online/ConnectionProcessManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "localization/TextLocalization.h"
#include "online/SmartFoxManager.h"

void ConnectionProcessManager::onEnable() {
    disconnected = TextLocalization::Get("Connex");
    connected = TextLocalization::Get("disconnex");
    engine::Button* b = button.get();
    if (!b) {
        engine::Log::error("ConnectionProcessManager: no button set");
        return;
    }
    buttonText = b->gameObject().getComponentInChildren<engine::Text>(true);
    if (engine::Text* label = buttonText.get()) label->setText(disconnected);
    // Until the connection is up a press would send a login nobody can answer.
    b->interactable = false;
    startTask(waitForConnect());
}

// The first call makes the manager if needed; the polled condition only looks at an existing one,
// so waiting creates nothing.
engine::Task ConnectionProcessManager::waitForConnect() {
    SmartFoxManager::getInstance();
    co_await engine::until([] {
        SmartFoxManager* m = SmartFoxManager::existing();
        return m && m->Connected();
    });
    // Looked up again after the wait, since the button may have gone with its scene in the
    // meantime.
    if (engine::Button* b = button.get()) b->interactable = true;
}

void ConnectionProcessManager::login() {
    SmartFoxManager::getInstance().login();
}

void ConnectionProcessManager::setPlayerName(const engine::InputField& field) {
    SmartFoxManager::getInstance().setPlayerName(field.text());
}
