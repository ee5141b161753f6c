#pragma once
// The motion sounds of a page or a dialog panel: a sound when its Animator
// enters "open" (the page sound for a page, the dialog sound otherwise) and
// one when it enters "close". Played by the scene's MenuSoundManager, so at
// the stored sound volume.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class MenuSoundManager;

class PanelSounds : public engine::CloneableComponent<PanelSounds> {
public:
    engine::Ref<MenuSoundManager> sounds;  // the scene's first one when not set
    bool page = false;
    // The home page opens as its scene starts, which needs no sound.
    bool silentFirstOpen = false;

    PanelSounds() = default;
    PanelSounds(const PanelSounds& o)
        : CloneableComponent(o),
          sounds(o.sounds),
          page(o.page),
          silentFirstOpen(o.silentFirstOpen) {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void entered(const std::string& state);
    engine::Subscription entered_;
};
