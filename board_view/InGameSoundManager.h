#pragma once
// The sounds of the game in progress: a clip for each turn change, for each
// step of a move by its number in the turn, and one per captured pawn, played
// as one-shots so that they overlap. Enabling it pauses the menus' music.
// Every sound plays at the stored "SoundVolume" (0 when missing), read again
// before each sound so a change in the options applies at once.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class InGameSoundManager : public engine::CloneableComponent<InGameSoundManager> {
public:
    // The source playing the music when the component was enabled (the one
    // source holding the engine's music voice); none when nothing played.
    engine::Ref<engine::AudioSource> music;
    engine::AudioClipPtr switchPlayerWhite;
    engine::AudioClipPtr switchPlayerBlack;
    engine::AudioClipPtr move1, move2, move3, move4;
    engine::AudioClipPtr movePlus;  // fifth and later steps of a turn
    engine::AudioClipPtr taken;
    engine::Ref<engine::AudioSource> source;  // of the same object, taken at start

    // Board event handlers.
    void onPlayerSwitched(int player);
    void onPawnMovedPositionRotation(int col, int row, float angle, int count);
    void onPawnTaken(int col, int row);

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void play(const engine::AudioClipPtr& clip);
    engine::SubscriptionSet subs_;
    bool warned_ = false;
};
