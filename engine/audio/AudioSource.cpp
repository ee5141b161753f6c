#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"

namespace engine {

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
    AudioDevice::current().playOneShot(c, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

void AudioSource::play() {
    if (!clip) return;
    AudioDevice::current().playMusic(clip, volume, loop);
    playing_ = true;
}

void AudioSource::pause() {
    if (playing_) AudioDevice::current().pauseMusic();
}

void AudioSource::unPause() {
    if (playing_) AudioDevice::current().resumeMusic();
}

void AudioSource::stop() {
    if (playing_) AudioDevice::current().stopMusic();
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    return playing_ && AudioDevice::current().musicPlaying();
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (playing_) AudioDevice::current().setMusicVolume(volume);
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::update() {
    // A volume written straight to the field reaches the music voice too.
    if (playing_ && AudioDevice::current().musicVolume() != volume)
        AudioDevice::current().setMusicVolume(volume);
}

}  // namespace engine
