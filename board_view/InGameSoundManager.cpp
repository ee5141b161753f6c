/*
 * Plays the sounds of a game in answer to the board's events, all through one audio source.
 * Enabling it subscribes to turns, steps and captures and pauses the music found playing. Every
 * handler ends in play(), which finds the source if needed and sets its volume.
 */
#include "board_view/InGameSoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "rules/match/Match.h"

void InGameSoundManager::onEnable() {
    Board& board = matchBoard(*this);
    subs_.add(board.onPlayerSwitched.subscribe([this](int p) { onPlayerSwitched(p); }));
    subs_.add(
        board.onPawnMovedPositionRotation.subscribe([this](int c, int r, float angle, int count) {
            onPawnMovedPositionRotation(c, r, angle, count);
        }));
    subs_.add(board.onPawnTaken.subscribe([this](int c, int r) { onPawnTaken(c, r); }));

    // Forgets the source of an earlier enabling, then keeps the first one found playing; if none
    // is, nothing is paused.
    music.reset();
    for (engine::AudioSource* s : scenes().findComponents<engine::AudioSource>())
        if (s->isPlaying()) {
            music = s;
            break;
        }
    if (engine::AudioSource* m = music.get()) m->pause();
}

void InGameSoundManager::start() {
    if (!source) source = gameObject().getComponent<engine::AudioSource>();
}

void InGameSoundManager::onDisable() {
    subs_.clear();  // the music stays paused
}

void InGameSoundManager::onPlayerSwitched(int player) {
    // Any other player value is silent.
    if (player == 1) play(switchPlayerWhite);
    if (player == 2) play(switchPlayerBlack);
}

void InGameSoundManager::onPawnMovedPositionRotation(int, int, float, int count) {
    // The count is the step's number in the turn, so a chain of six plays move1 to move4, then
    // movePlus twice.
    switch (count) {
        case 1:
            play(move1);
            break;
        case 2:
            play(move2);
            break;
        case 3:
            play(move3);
            break;
        case 4:
            play(move4);
            break;
        default:
            play(movePlus);
    }
}

void InGameSoundManager::onPawnTaken(int, int) {
    play(taken);
}

void InGameSoundManager::play(const engine::AudioClipPtr& clip) {
    // The first turn can start (the game start's switchPlayer) before this
    // component's own start has run.
    if (!source) source = gameObject().getComponent<engine::AudioSource>();
    engine::AudioSource* s = source.get();
    if (!s) {
        // Warns once per component, as this path would otherwise log at every step and capture.
        if (!warned_)
            engine::Log::warning("InGameSoundManager on " + gameObject().name() +
                                 ": no AudioSource, sounds are skipped");
        warned_ = true;
        return;
    }
    // Read again for each sound, so a changed setting applies from the next one. With nothing
    // stored the volume is 0, and a stored 1.5 is cut to 1.
    s->volume = std::clamp(engine::Settings::instance().getFloat("SoundVolume", 0.0f), 0.0f, 1.0f);
    s->playOneShot(clip);
}
