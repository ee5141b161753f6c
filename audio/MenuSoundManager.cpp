/*
 * Plays clips as one-shots on the object's audio source, whose volume is read afresh from the
 * settings at start and at every fixed step.
 */
#include "audio/MenuSoundManager.h"

#include <algorithm>
#include <cmath>

#include "audio/VolumeKeys.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

float MenuSoundManager::storedVolume() {
    const float v = engine::Settings::instance().getFloat(kSoundVolumeKey, 0.0f);
    // A NaN would pass through clamp, so non-finite values become 0 first; a stored 1.7 gives 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void MenuSoundManager::start() {
    source = gameObject().getComponent<engine::AudioSource>();
    applyVolume();
}

void MenuSoundManager::fixedUpdate() {
    applyVolume();
}

void MenuSoundManager::applyVolume() {
    if (engine::AudioSource* s = source.get()) s->volume = storedVolume();
}

void MenuSoundManager::play(const engine::AudioClipPtr& clip) {
    engine::AudioSource* s = source.get();
    if (!s) {
        // Logged once per component, however many sounds are dropped.
        if (!warned_)
            engine::Log::warning("MenuSoundManager on '" + name() + "' has no audio source");
        warned_ = true;
        return;
    }
    if (clip) s->playOneShot(clip);
}
