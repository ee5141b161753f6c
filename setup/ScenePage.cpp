/*
 * Shows a page that is held as a plain component, finding its ScenePage side at run time.
 */
#include "setup/ScenePage.h"

#include <string>

#include "engine/core/Log.h"

void showScenePage(const engine::Ref<engine::Component>& page, const char* field) {
    engine::Component* component = page.get();
    if (!component) return;
    // ScenePage does not derive from Component, so only the object's run-time type can tell.
    if (auto* shown = dynamic_cast<ScenePage*>(component)) {
        shown->EnableMe();
        return;
    }
    engine::Log::error(std::string(field) + " on " + component->name() +
                       " is not a page: it cannot be shown");
}
