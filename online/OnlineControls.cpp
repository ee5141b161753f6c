/*
 * Ties the Escape key to leaving a menu page or an online game. Both controls look up their
 * manager once, in start(); if none is found, a warning is logged and later presses do nothing.
 */
#include "online/OnlineControls.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "online/OnlineUIManager.h"
#include "screens/UIScreenManager.h"

void CancelConnection::start() {
    manager = scenes().findComponent<UIScreenManager>();
    if (!manager) engine::Log::warning("CancelConnection: UIScreenManager not found");
}

void CancelConnection::cancel() {
    if (UIScreenManager* m = manager.get()) m->HistoryBack();
}

void CancelConnection::update() {
    if (!engine::Input::getKeyUp(engine::Key::Escape)) return;
    UIScreenManager* m = manager.get();
    // The page itself may take the same release as its Back: one Back a press.
    if (m && !m->wentBackOnEscapeThisFrame()) m->backOnEscape();
}

void CancelGame::start() {
    manager = scenes().findComponent<OnlineUIManager>();
    if (!manager) engine::Log::warning("CancelGame: OnlineUIManager not found");
}

void CancelGame::cancel() {
    if (OnlineUIManager* m = manager.get()) m->returnLobby();
}

void CancelGame::update() {
    // Shares cancel() with the click, and so its null test; unlike CancelConnection, it doesn't
    // ask whether the release was already handled.
    if (engine::Input::getKeyUp(engine::Key::Escape)) cancel();
}
