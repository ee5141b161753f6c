/*
 * Matches the active state of the online object to the scene's match each time this component is
 * enabled.
 */
#include "online/CheckerManagerOnline.h"

#include "engine/core/Log.h"
#include "rules/match/Match.h"

void CheckerManagerOnline::onEnable() {
    const Match* match = findMatch();
    // A scene without a match counts as offline.
    const bool online = match && match->online();
    engine::Log::info(std::string("Game is online : ") + (online ? "True" : "False"));
    if (engine::GameObject* o = OnlineManager.get())
        o->setActive(online);
    else
        engine::Log::error("CheckerManagerOnline: no OnlineManager set");
}
