#pragma once
// A persistent singleton that only keeps a reference to a client: the
// host-room connection's (SmartFoxConnection), which replaces the preset-room
// one when it is enabled. It registers no handler; GivingUp() does nothing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameserver/client/Client.h"

class SmartFoxInterface : public engine::CloneableComponent<SmartFoxInterface> {
public:
    gameserver::Client* mySmartFox = nullptr;  // not owned
    static engine::Ref<SmartFoxInterface> _instance;
    bool isDebug = false;  // not read

    static SmartFoxInterface& getInstance();

    void GivingUp() {}

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void registerEvents();
    // Would read "sender" and "message"; never registered.
    void OnPublicMessage(const gameserver::PublicMessageEvent&) {}
};
