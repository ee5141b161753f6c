/*
 * Fills the pawn buttons with the stored theme's pictures, going through the same theme fallback
 * as Launcher so that both show the same set.
 */
#include "setup/LoadingChoixPion.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "setup/Launcher.h"

void LoadingChoixPion::onEnable() {
    pions = gameObject().getComponent<Pion>();
    const Pion* sets = pions.get();
    if (!sets) {
        engine::Log::error("pions component not found");
        return;
    }
    const std::string stored = engine::Settings::instance().getString(Launcher::KEY_GAMETHEME);
    const std::vector<std::string>* set = sets->forTheme(Launcher::shownTheme(stored));
    if (!set) return;
    if (gopion.size() > set->size())
        engine::Log::warning("LoadingChoixPion on " + name() + ": more buttons than pawns");
    // Stops at the shorter list: 6 buttons and 4 pawns change buttons 0 to 3, and the rest keep
    // their picture.
    for (std::size_t i = 0; i < gopion.size() && i < set->size(); ++i)
        if (engine::Image* button = gopion[i].get()) button->sprite = (*set)[i];
}
