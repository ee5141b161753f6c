/*
 * Keeps a single SmartFoxInterface within reach and points it at the host-room client each time it
 * is enabled.
 */
#include "online/SmartFoxInterface.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "online/SmartFoxConnection.h"
#include "online/SmartFoxManager.h"

engine::Ref<SmartFoxInterface> SmartFoxInterface::_instance;

SmartFoxInterface& SmartFoxInterface::getInstance() {
    SmartFoxInterface* i = _instance.get();
    // One already marked for destruction counts as none, and a new one replaces it.
    if (i && !i->destroyRequested() && !i->gameObject().destroyRequested()) return *i;
    SmartFoxInterface& made =
        engine::GameObject::create("SmartFoxInterface").addComponent<SmartFoxInterface>();
    _instance = &made;
    return made;
}

void SmartFoxInterface::awake() {
    // The first one awake becomes the instance; a later one does not displace it.
    if (!_instance) _instance = this;
    gameObject().dontDestroyOnLoad();
}

void SmartFoxInterface::onEnable() {
    // Only looked at: asking for the manager would open a preset-room
    // connection that nothing here uses.
    SmartFoxManager* manager = SmartFoxManager::existing();
    mySmartFox = manager ? manager->smarFox() : nullptr;
    registerEvents();
}

void SmartFoxInterface::registerEvents() {
    // Instance() creates the holder and its client when there is none.
    mySmartFox = SmartFoxConnection::Instance().smartFox.get();
}

void SmartFoxInterface::onDisable() {
    engine::Log::info("LoginInterface disabled");
}
