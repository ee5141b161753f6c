#pragma once
// Building blocks for synthesised clips: tones with an envelope, pitch sweeps,
// noise bursts, sequences and mixes. Deterministic: the same call gives the
// same samples.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::synth {

enum class Wave { Sine, Square, Triangle, Saw };

struct Envelope {
    double attack = 0.005;  // seconds to full level
    double decay = 0.05;    // seconds from full to sustain level
    double sustain = 0.7;   // level, 0..1
    double release = 0.05;  // seconds to silence at the end
};

// Samples in -1..1, before conversion to a clip.
using Buffer = std::vector<float>;

Buffer tone(double frequency, double seconds, Wave wave = Wave::Sine, Envelope env = {},
            float level = 0.6f);
// Frequency glides exponentially from f0 to f1.
Buffer sweep(double f0, double f1, double seconds, Wave wave = Wave::Sine, Envelope env = {},
             float level = 0.6f);
// Seeded white noise, optionally low-passed (cutoff in Hz, 0 = none).
Buffer noise(double seconds, unsigned seed, double cutoff = 0.0, Envelope env = {},
             float level = 0.4f);
Buffer silence(double seconds);
// b starts `offsetSeconds` after a; overlapping parts add up.
Buffer mix(const Buffer& a, const Buffer& b, double offsetSeconds = 0.0);
Buffer concat(const std::vector<Buffer>& parts);

// A struck body: partials at multiples `ratio` of the fundamental, each
// starting at `level` and dying away exponentially (`decay`: seconds to fall
// to 1/e), over a short low-passed noise tap, the contact of the strike.
// Wood, glass, a bell, by the choice of partials.
struct Partial {
    double ratio = 1.0;
    float level = 1.0f;
    double decay = 0.05;
};
Buffer strike(double fundamental, const std::vector<Partial>& partials, double seconds,
              float level = 0.6f, double tapSeconds = 0.004, unsigned seed = 1);
// A knock on a small block of hard wood: the uneven partials of a free bar,
// the high ones short-lived, and a dry tap.
Buffer woodKnock(double fundamental, double seconds = 0.12, float level = 0.6f, unsigned seed = 1);

// Frequency of a note: MIDI number (69 = A4 = 440 Hz).
double noteFrequency(int midi);

// Converts with soft clipping to a named clip.
AudioClipPtr toClip(std::string name, const Buffer& buffer);

// A plucked string: the harmonics of `frequency` starting together and dying
// away, the higher ones sooner (`ring`: seconds for the fundamental to fall
// to 1/e). `brightness` 0..1 weighs the upper harmonics. A 2 ms onset keeps
// the attack from clicking.
Buffer pluck(double frequency, double seconds, float level = 0.5f, double ring = 0.6,
             double brightness = 0.5);
// A soft sustained note: three slightly detuned triangle voices, low-passed,
// under the envelope (give it a slow attack and release).
Buffer pad(double frequency, double seconds, Envelope env, float level = 0.2f,
           double detuneCents = 7.0);
// One-pole low-pass filter (cutoff in Hz).
Buffer lowPass(const Buffer& in, double cutoff);
// For loops: adds b to loop in place, starting `offsetSeconds` in, at
// `gain`; what runs past the end goes on from the start, so a note ringing
// over the loop point is heard whole and the loop has no seam. In place, as a
// loop is built from many notes and is long.
void addLooped(Buffer& loop, const Buffer& b, double offsetSeconds, float gain = 1.0f);

}  // namespace engine::synth
