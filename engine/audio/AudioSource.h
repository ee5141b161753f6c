#pragma once
// A sound emitter on a scene object. playOneShot() starts a clip alongside
// whatever plays (interface and game sounds); play() and pause() drive the
// source's own clip on the music voice, of which there is one: the last
// source to play() holds it, and destroying that source stops the music.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public CloneableComponent<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = default;  // a copy does not hold the music voice
    ~AudioSource() override;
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
    void onDestroy() override;

private:
    // This source's clip holds the music voice: the last source to play()
    // takes it, and a destroyed source stops it.
    bool owns() const;
};

}  // namespace engine
