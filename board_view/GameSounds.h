#pragma once
// The sounds of a game, synthesised on first use and shared: short wooden
// knocks for the steps of a move (rising with each step of a chain), a dry
// double clack for a captured pawn, and two soft mallet notes for a turn
// change (rising for white, falling and lower for black).
#include "engine/audio/AudioClip.h"

class InGameSoundManager;

struct GameSounds {
    engine::AudioClipPtr switchPlayerWhite;
    engine::AudioClipPtr switchPlayerBlack;
    engine::AudioClipPtr move1, move2, move3, move4;  // step 1 to 4 of a turn
    engine::AudioClipPtr movePlus;                    // step 5 and later
    engine::AudioClipPtr taken;                       // once per captured pawn

    static const GameSounds& get();
    // Sets every clip of the manager.
    void applyTo(InGameSoundManager& manager) const;
};
