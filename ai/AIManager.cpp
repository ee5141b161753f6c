/*
 * Links the match's computer seats to this object's children by exact name. A seat name that fits
 * no child is passed over without a log line.
 */
#include "ai/AIManager.h"

#include "ai/IAPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "rules/match/Match.h"

void AIManager::start() {
    const Match* match = findMatch();
    if (!match || match->online()) return;  // the computer never plays online
    for (int colour : {1, 2}) {
        const Seat& seat = match->seat(colour);
        if (seat.kind() == SeatKind::Computer) wake(seat.name(), static_cast<uint8_t>(colour));
    }
}

void AIManager::wake(const std::string& playerName, uint8_t color) {
    // A snapshot: waking a character may not reorder the list we walk.
    const std::vector<engine::GameObject*> children = gameObject().children();
    for (engine::GameObject* child : children) {
        if (child->name() != playerName) continue;
        IAPlayer* player = child->getComponent<IAPlayer>();
        if (!player) {
            engine::Log::warning("No IAPlayer on " + child->name());
            continue;
        }
        // The colour goes in before activation because IAPlayer::onEnable compares it with the
        // board's current player to decide on a delayed start.
        player->IAColor = color;
        child->setActive(true);
    }
}
