#include "online/CheckerManagerOnline.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

void CheckerManagerOnline::onEnable() {
    const bool online = engine::Settings::instance().getInt("isOnline") == 1;
    engine::Log::info(std::string("Game is online : ") + (online ? "True" : "False"));
    if (engine::GameObject* o = OnlineManager.get())
        o->setActive(online);
    else
        engine::Log::error("CheckerManagerOnline: no OnlineManager set");
}
