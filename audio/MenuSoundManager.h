#pragma once
// The menus' interface sounds, played as one-shots on the object's own audio
// source so that they overlap. The source follows the stored "SoundVolume"
// (0 when missing) at every fixed step, so a change made on the options
// screen is heard within one step.
//
// Besides the answers (neutral press, confirmation, refusal, cancellation) it
// has the motion sounds of pages and dialogs; PanelSounds plays those.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class MenuSoundManager : public engine::CloneableComponent<MenuSoundManager> {
public:
    engine::Ref<engine::AudioSource> source;  // of this object, found at start
    engine::AudioClipPtr neutrumSound;
    engine::AudioClipPtr yesSound;
    engine::AudioClipPtr noSound;
    engine::AudioClipPtr cancelSound;
    engine::AudioClipPtr pageSound;
    engine::AudioClipPtr openSound;
    engine::AudioClipPtr closeSound;

    // Bound to interface controls.
    void playNeutrum() { play(neutrumSound); }
    void playYes() { play(yesSound); }
    void playNo() { play(noSound); }
    void playCancel() { play(cancelSound); }
    void playPage() { play(pageSound); }
    void playOpen() { play(openSound); }
    void playClose() { play(closeSound); }

    // The stored sound volume, 0 to 1; 0 when none was ever stored.
    static float storedVolume();

protected:
    // Also applies the volume, so that a sound of the very first frame does
    // not play at the source's default.
    void start() override;
    void fixedUpdate() override;

private:
    void play(const engine::AudioClipPtr& clip);
    void applyVolume();
    bool warned_ = false;
};
