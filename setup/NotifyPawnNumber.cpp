/*
 * Gives the pressed button's picture to one of two pawn slots and records it in the settings. The
 * slot holder is looked up once at start, but its number is read again at each press, so the same
 * button can serve either slot. The other slot's preview is compared before anything is written.
 * The second button type only notes its own picture and leaves saving to others.
 */
#include "setup/NotifyPawnNumber.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "setup/Launcher.h"

namespace {

std::string spriteOf(const engine::Ref<engine::Image>& image) {
    const engine::Image* i = image.get();
    return i ? i->sprite : std::string();
}

}  // namespace

void NotifyPawnNumber::start() {
    if (NumPlayerSave* save = scenes().findComponent<NumPlayerSave>(true))
        numPlayer = save;
    else
        engine::Log::error("NotifyPawnNumber on " + name() + ": no NumPlayerSave in the scene");
}

void NotifyPawnNumber::SetPawnSprite() {
    engine::Settings& settings = engine::Settings::instance();
    const NumPlayerSave* save = numPlayer.get();
    // Without a holder the slot reads 0 and takes the early return, which still saves, so settings
    // changed earlier without a save are written.
    const int slot = save ? save->NumPlayer() : 0;
    if (slot != 1 && slot != 2) {
        settings.save();
        return;
    }
    const engine::Ref<engine::Image>& own = slot == 1 ? receiverSpriteJ1 : receiverSpriteJ2;
    const std::string other = spriteOf(slot == 1 ? receiverSpriteJ2 : receiverSpriteJ1);
    const std::string chosen = spriteOf(sender);
    engine::Log::info((slot == 2 ? "J1 : " : "J2 : ") + other);
    engine::Log::info("SENDER : " + chosen);
    // A button without a picture has nothing to give.
    if (other != chosen && !chosen.empty()) {
        // A slot without a preview image still gets its choice stored.
        if (engine::Image* preview = own.get()) preview->sprite = chosen;
        engine::Log::info((slot == 2 ? "PION2 : " : "PION1 : ") + chosen);
        settings.setString(slot == 2 ? Launcher::KEY_PAWN_2 : Launcher::KEY_PAWN_1, chosen);
    }
    settings.save();
}

void ChoixPion::setPawnSelected() {
    const engine::Image* picture = gameObject().getComponent<engine::Image>();
    engine::Settings::instance().setString(KEY_PAWN_SELECTED, picture ? picture->sprite : "");
}
