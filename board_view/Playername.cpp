/*
 * Copies a stored name to the label once, at start, so a name stored later is not picked up here.
 * Other colours return before the label lookup, without a warning.
 */
#include "board_view/Playername.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"

void Playername::start() {
    const char* key = Color == 2 ? "nameJBlack" : Color == 1 ? "nameJWhite" : nullptr;
    if (!key) return;
    engine::Text* label = gameObject().getComponent<engine::Text>();
    if (!label) {
        engine::Log::warning("Playername on " + gameObject().name() + ": no Text");
        return;
    }
    label->setText(engine::Settings::instance().getString(key));
}
