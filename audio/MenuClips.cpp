#include "audio/MenuClips.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/ClipSynth.h"

using namespace engine;
using namespace engine::synth;

namespace {

double note(int midi) {
    return noteFrequency(midi);
}

// Gain that brings the loudest sample to `peak`.
Buffer normalised(Buffer b, float peak) {
    float top = 0.0f;
    for (float s : b) top = std::max(top, std::abs(s));
    if (top > 0.0f)
        for (float& s : b) s *= peak / top;
    return b;
}

AudioClipPtr makeMusic() {
    constexpr double beat = 60.0 / MenuClips::kBeatsPerMinute;
    constexpr double bar = 4 * beat;
    Buffer loop = silence(MenuClips::musicSeconds());

    struct Chord {
        int bass;
        std::vector<int> tones;  // the pad, and the arpeggio an octave up
    };
    // Dmaj9, Bm7, Gmaj7, A7sus4, Dmaj7, F#m7, Gmaj7, Asus4: voices move by
    // steps, so the pad changes colour without jumps.
    const Chord chords[MenuClips::kBars] = {
        {50, {54, 57, 61, 64}}, {47, {54, 57, 59, 62}}, {43, {54, 59, 62, 66}},
        {45, {55, 57, 62, 64}}, {50, {54, 57, 61, 64}}, {42, {52, 57, 61, 64}},
        {43, {54, 59, 62, 66}}, {45, {57, 62, 64, 69}},
    };
    for (int b = 0; b < MenuClips::kBars; ++b) {
        const Chord& c = chords[b];
        const double at = b * bar;
        // Soft round bass, a low pluck with little brightness.
        addLooped(loop, pluck(note(c.bass), bar + 0.6, 0.55f, 1.4, 0.25), at);
        addLooped(loop, pluck(note(c.bass), beat * 1.5, 0.25f, 0.8, 0.25), at + 2.5 * beat);
        // The pad overlaps the next chord by a slow release: no gap, no jump.
        const Envelope padEnv{0.6, 0.5, 0.8, 0.9};
        for (int t : c.tones) addLooped(loop, pad(note(t), bar + 0.9, padEnv, 0.07f), at);
        // Arpeggio in eighths, up and back down the chord an octave higher.
        const int order[8] = {0, 1, 2, 3, 2, 1, 2, 1};
        for (int k = 0; k < 8; ++k) {
            const int t = c.tones[order[k] % c.tones.size()] + 12;
            const float accent = k % 2 == 0 ? 0.16f : 0.11f;
            addLooped(loop, pluck(note(t), 1.2, accent, 0.45, 0.45), at + k * beat / 2);
        }
    }

    // The tune: (bar, beat, note, beats), on the D pentatonic but for the
    // C# over F#m7, so it never rubs against the chords.
    struct Note {
        int bar;
        double beat;
        int midi;
        double beats;
    };
    const Note tune[] = {
        {0, 0, 78, 1.5}, {0, 1.5, 81, 0.5}, {0, 2, 76, 2},                 //
        {1, 0, 74, 1},   {1, 1, 78, 1},     {1, 2, 71, 2},                 //
        {2, 0, 74, 1.5}, {2, 1.5, 76, 0.5}, {2, 2, 78, 1}, {2, 3, 81, 1},  //
        {3, 0, 76, 3},                                                     //
        {4, 0, 81, 1.5}, {4, 1.5, 78, 0.5}, {4, 2, 76, 1}, {4, 3, 74, 1},  //
        {5, 0, 73, 2},   {5, 2, 76, 2},                                    //
        {6, 0, 74, 1},   {6, 1, 71, 1},     {6, 2, 74, 1}, {6, 3, 78, 1},  //
        {7, 0, 76, 4},
    };
    for (const Note& n : tune) {
        const double at = n.bar * bar + n.beat * beat;
        const Buffer p = pluck(note(n.midi), std::max(1.0, n.beats * beat + 0.8), 0.3f,
                               0.35 + 0.2 * n.beats, 0.6);
        addLooped(loop, p, at);
        // Two soft echoes, a dotted eighth and a dotted quarter later.
        addLooped(loop, p, at + 0.75 * beat, 0.28f);
        addLooped(loop, p, at + 1.5 * beat, 0.12f);
    }
    return toClip("menu music", normalised(loop, 0.55f));
}

}  // namespace

AudioClipPtr MenuClips::neutrum() {
    static const AudioClipPtr clip =
        toClip("neutrum", mix(pluck(note(88), 0.12, 0.35f, 0.04, 0.3),
                              noise(0.006, 11, 4000, {0.0005, 0.003, 0.0, 0.002}, 0.06f)));
    return clip;
}

AudioClipPtr MenuClips::yes() {
    static const AudioClipPtr clip = toClip(
        "yes",
        mix(pluck(note(81), 0.3, 0.3f, 0.12, 0.4), pluck(note(88), 0.3, 0.3f, 0.14, 0.4), 0.07));
    return clip;
}

AudioClipPtr MenuClips::no() {
    static const AudioClipPtr clip = toClip("no", mix(pluck(note(74), 0.3, 0.3f, 0.12, 0.3),
                                                      pluck(note(71), 0.3, 0.3f, 0.14, 0.3), 0.08));
    return clip;
}

AudioClipPtr MenuClips::cancel() {
    static const AudioClipPtr clip =
        toClip("cancel", sweep(520, 330, 0.16, Wave::Sine, {0.005, 0.05, 0.5, 0.07}, 0.3f));
    return clip;
}

AudioClipPtr MenuClips::page() {
    static const AudioClipPtr clip =
        toClip("page", mix(noise(0.2, 5, 1600, {0.07, 0.05, 0.6, 0.08}, 0.3f),
                           sweep(300, 480, 0.18, Wave::Sine, {0.05, 0.05, 0.5, 0.08}, 0.06f)));
    return clip;
}

AudioClipPtr MenuClips::dialogOpen() {
    static const AudioClipPtr clip =
        toClip("dialog open", mix(sweep(420, 760, 0.14, Wave::Sine, {0.01, 0.04, 0.6, 0.06}, 0.14f),
                                  pluck(note(81), 0.25, 0.22f, 0.1, 0.5), 0.09));
    return clip;
}

AudioClipPtr MenuClips::dialogClose() {
    static const AudioClipPtr clip = toClip(
        "dialog close", mix(sweep(720, 380, 0.14, Wave::Sine, {0.005, 0.04, 0.5, 0.06}, 0.14f),
                            pluck(note(69), 0.2, 0.18f, 0.08, 0.4), 0.02));
    return clip;
}

AudioClipPtr MenuClips::music() {
    static const AudioClipPtr clip = makeMusic();
    return clip;
}
