/*
 * Keeps one quality level for the whole process, as an index into a fixed preset table, and
 * announces each call that sets it. Device's low-memory event and quit request are also here.
 */
#include "engine/device/Quality.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
int& currentLevel() {
    static int level = 3;
    return level;
}
}  // namespace

const std::vector<QualityPreset>& Quality::presets() {
    static const std::vector<QualityPreset> p = {
        {"Fastest", 0.5f, false, 30},
        {"Fast", 0.75f, false, 30},
        {"Good", 1.0f, true, 60},
        {"Beautiful", 1.0f, true, 60},
    };
    return p;
}

int Quality::level() {
    return currentLevel();
}
const QualityPreset& Quality::current() {
    return presets()[static_cast<std::size_t>(currentLevel())];
}

void Quality::setLevel(int level) {
    const int max = static_cast<int>(presets().size()) - 1;
    // With four presets the highest index is 3, so 7 becomes 3 and -1 becomes 0.
    const int clamped = std::clamp(level, 0, max);
    if (clamped != level)
        Log::warning("Quality level " + std::to_string(level) + " does not exist; using " +
                     std::to_string(clamped));
    // Stored before the event fires, so handlers calling current() get the new preset. The event
    // fires even when the level is unchanged.
    currentLevel() = clamped;
    Log::info("Quality level " + std::to_string(clamped) + " (" + presets()[clamped].name + ")");
    changed()(clamped);
}

OwnedEvent<Quality, int>& Quality::changed() {
    static OwnedEvent<Quality, int> e;
    return e;
}

OwnedEvent<Platform>& Device::lowMemory() {
    static OwnedEvent<Platform> e;
    return e;
}

void Device::quit() {
    Log::info("Quit requested");
    if (Engine::exists()) Engine::instance().requestQuit();
}

}  // namespace engine
