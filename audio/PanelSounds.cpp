/*
 * Turns the Animator's state changes into sounds, listening only between enable and disable.
 */
#include "audio/PanelSounds.h"

#include "audio/MenuSoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Animator.h"

void PanelSounds::onEnable() {
    if (auto* a = gameObject().getComponent<engine::Animator>())
        entered_ = a->stateEntered.subscribe([this](const std::string& s) { entered(s); });
}

void PanelSounds::onDisable() {
    entered_.reset();
}

void PanelSounds::entered(const std::string& state) {
    if (state != "open" && state != "close") return;
    // The first open uses the flag up, so reopening is heard; a close before it still sounds and
    // leaves the flag set.
    if (state == "open" && silentFirstOpen) {
        silentFirstOpen = false;
        return;
    }
    // Searched at the first sound needed, and again next time if none was found.
    if (!sounds) sounds = scenes().findComponent<MenuSoundManager>();
    MenuSoundManager* m = sounds.get();
    if (!m) return;
    if (state == "close")
        m->playClose();
    else if (page)
        m->playPage();
    else
        m->playOpen();
}
