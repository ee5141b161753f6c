#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"

namespace engine {
namespace {
// The source whose clip holds the one music voice; the others leave it alone.
const AudioSource*& musicOwner() {
    static const AudioSource* owner = nullptr;
    return owner;
}
}  // namespace

AudioSource::~AudioSource() {
    // Its music would otherwise play on with nobody to stop it.
    if (owns()) {
        AudioDevice::current().stopMusic();
        musicOwner() = nullptr;
    }
}

bool AudioSource::owns() const {
    return musicOwner() == this;
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
    AudioDevice::current().playOneShot(c, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

void AudioSource::play() {
    if (!clip) return;
    AudioDevice::current().playMusic(clip, volume, loop);
    musicOwner() = this;
}

void AudioSource::pause() {
    if (owns()) AudioDevice::current().pauseMusic();
}

void AudioSource::unPause() {
    if (owns()) AudioDevice::current().resumeMusic();
}

void AudioSource::stop() {
    if (!owns()) return;
    AudioDevice::current().stopMusic();
    musicOwner() = nullptr;
}

bool AudioSource::isPlaying() const {
    return owns() && AudioDevice::current().musicPlaying();
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (owns()) AudioDevice::current().setMusicVolume(volume);
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onDestroy() {
    stop();
}

void AudioSource::update() {
    // A volume written straight to the field reaches the music voice too.
    if (owns() && AudioDevice::current().musicVolume() != volume)
        AudioDevice::current().setMusicVolume(volume);
}

}  // namespace engine
