/*
 * Ties three toggles to one stored strength in both directions. A press writes the setting, and
 * each late update copies the setting back to the toggles, so the stored value decides what shows.
 */
#include "setup/MasterStrengthChoice.h"

#include "ai/master/MasterPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace {
// Indexed in step with toggles: entry i is the strength toggle i stores, so the two orders must
// change together.
constexpr std::array<MasterStrength, 3> kOrder{MasterStrength::Easy, MasterStrength::Medium,
                                               MasterStrength::Strong};
}

void MasterStrengthChoice::onEnable() {
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        engine::Toggle* t = toggles[i].get();
        if (!t) continue;
        const MasterStrength s = kOrder[i];
        subs_.add(t->onValueChanged.subscribe([s](bool on) {
            // Ignores toggles going off, so only the newly chosen one writes its strength.
            if (!on) return;
            engine::Settings& settings = engine::Settings::instance();
            settings.setString(kMasterStrengthKey, masterStrengthName(s));
            settings.save();
            engine::Log::info(std::string("Master(AI) strength: ") + masterStrengthName(s));
        }));
    }
}

void MasterStrengthChoice::onDisable() {
    // Drops the handlers so that enabling again does not subscribe them twice.
    subs_.clear();
}

void MasterStrengthChoice::lateUpdate() {
    const engine::Settings& settings = engine::Settings::instance();
    const bool master = settings.getString(slotKey) == MasterPlayer::kName;
    if (engine::GameObject* r = row.get(); r && r->activeSelf() != master) r->setActive(master);
    if (!master) return;
    // Read without the log line of a damaged value: the toggles show medium,
    // which is what the game would play.
    const auto stored = masterStrengthNamed(settings.getString(kMasterStrengthKey));
    const MasterStrength shown = stored ? *stored : MasterStrength::Medium;
    // Set without notifying, otherwise showing a value would run the handler above and store it; a
    // damaged value would then be overwritten with medium just by being displayed.
    for (std::size_t i = 0; i < toggles.size(); ++i)
        if (engine::Toggle* t = toggles[i].get(); t && t->isOn() != (kOrder[i] == shown))
            t->setIsOnWithoutNotify(kOrder[i] == shown);
}
