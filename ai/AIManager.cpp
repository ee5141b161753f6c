/*
 * Turns the two stored player names into active opponents, giving each matching child its colour
 * and then activating it.
 */
#include "ai/AIManager.h"

#include "ai/IAPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

void AIManager::start() {
    const engine::Settings& settings = engine::Settings::instance();
    const std::string white = settings.getString("nameJWhite");
    const std::string black = settings.getString("nameJBlack");
    if (settings.getInt("isOnline") != 0) return;  // the computer never plays online
    wake(white, 1);
    wake(black, 2);
}

void AIManager::wake(const std::string& playerName, uint8_t color) {
    if (playerName.find("(AI)") == std::string::npos) return;
    // A snapshot: waking a character may not reorder the list we walk.
    const std::vector<engine::GameObject*> children = gameObject().children();
    // The walk does not stop at a match, so children sharing the name are all woken.
    for (engine::GameObject* child : children) {
        if (child->name() != playerName) continue;
        IAPlayer* player = child->getComponent<IAPlayer>();
        if (!player) {
            engine::Log::warning("No IAPlayer on " + child->name());
            continue;
        }
        // The colour must be set before activation: IAPlayer::onEnable compares it with the
        // board's current player to decide whether its turn is already under way.
        player->IAColor = color;
        child->setActive(true);
    }
}
