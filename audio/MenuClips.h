#pragma once
// The menus' sounds, synthesised on first use and kept: short interface
// sounds, and a calm loop for the background music. Each call after the first
// returns the same clip.
#include "engine/audio/AudioClip.h"

struct MenuClips {
    // A neutral button press: a soft, short wooden tick.
    static engine::AudioClipPtr neutrum();
    // Confirmation (rising), refusal (falling) and cancellation (a low glide).
    static engine::AudioClipPtr yes();
    static engine::AudioClipPtr no();
    static engine::AudioClipPtr cancel();
    // A page sliding in: a breath of filtered noise.
    static engine::AudioClipPtr page();
    // A dialog opening and closing.
    static engine::AudioClipPtr dialogOpen();
    static engine::AudioClipPtr dialogClose();
    // Eight bars in D major at 90 beats a minute, about 21 s, made to be
    // played in a loop: every note's tail runs on past the end into the start,
    // so the loop point cannot be heard.
    static engine::AudioClipPtr music();

    static constexpr double kBeatsPerMinute = 90.0;
    static constexpr int kBars = 8;
    static constexpr double musicSeconds() { return kBars * 4 * 60.0 / kBeatsPerMinute; }
};
