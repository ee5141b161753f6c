#pragma once
// The background music: the audio source of this object, holding the loop
// and set up by the scene (it may start on its own). Games pause it; it
// starts again only through startMusic. Its volume follows the stored
// "MusicVolume" at every fixed step (0.5, what the options screen first
// shows, while none is stored), so the music slider is heard within one step.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class MusicManager : public engine::CloneableComponent<MusicManager> {
public:
    engine::Ref<engine::AudioSource> source;  // of this object, found at start

    void pauseMusic();
    // Resumes the paused music where it stopped, or starts it when it is not
    // playing; nothing without a clip.
    void startMusic();

    static float storedVolume();

protected:
    // Before a source that plays on its own is heard at its default volume.
    void awake() override;
    void start() override;
    void fixedUpdate() override;

private:
    engine::AudioSource* findSource();
    void applyVolume();
};
