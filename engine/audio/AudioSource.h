#pragma once
// A sound emitter on a scene object. playOneShot() starts a clip alongside
// whatever plays (interface and game sounds); play() and pause() drive the
// source's own clip on the music voice, of which there is one.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public CloneableComponent<AudioSource> {
public:
    AudioClipPtr clip;
    float volume = 1.0f;  // 0..1
    bool loop = true;
    bool playOnAwake = false;

    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    void play();
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);

protected:
    void awake() override;
    void update() override;

private:
    bool playing_ = false;  // this source owns the music voice
};

}  // namespace engine
