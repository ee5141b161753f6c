/*
 * Keeps the music source at the stored volume and pauses or resumes it on request, finding the
 * source on demand because a request may precede start.
 */
#include "audio/MusicManager.h"

#include <algorithm>
#include <cmath>

#include "audio/VolumeKeys.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"

float MusicManager::storedVolume() {
    const float v = engine::Settings::instance().getFloat(kMusicVolumeKey, 0.5f);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.5f;
}

void MusicManager::awake() {
    findSource();
    applyVolume();
}

void MusicManager::start() {
    findSource();
    applyVolume();
}

void MusicManager::fixedUpdate() {
    applyVolume();
}

engine::AudioSource* MusicManager::findSource() {
    // Looks the component up only while the reference is empty, so repeated calls are cheap.
    if (!source) source = gameObject().getComponent<engine::AudioSource>();
    return source.get();
}

void MusicManager::applyVolume() {
    if (engine::AudioSource* s = source.get()) s->setVolume(storedVolume());
}

void MusicManager::pauseMusic() {
    // Called by a game's sounds as they are enabled, possibly before this
    // component's start.
    if (engine::AudioSource* s = findSource()) s->pause();
}

void MusicManager::startMusic() {
    engine::AudioSource* s = findSource();
    if (!s || !s->clip || s->isPlaying()) return;
    // Order matters: a paused source continues from its position, and play is reached only if
    // unPause had nothing to resume.
    s->unPause();
    if (!s->isPlaying()) s->play();
}
