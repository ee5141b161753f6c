/*
 * Computes sounds as float buffers at the clip rate and converts them to 16-bit clips. Generators
 * such as sweep(), noise() and pluck() make the buffers, mix(), concat() and addLooped() join
 * them, and toClip() comes last. Joined buffers may exceed 1, since levels are not limited until
 * toClip() squeezes them into range. No state is kept between calls apart from the counter that
 * numbers clips.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace engine {

std::uint64_t AudioClip::nextId() {
    // Atomic, so clips made on different threads still get different ids.
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

namespace synth {
namespace {

constexpr double kRate = AudioClip::kSampleRate;

std::size_t sampleCount(double seconds) {
    // Rounds down, and a negative length counts as zero: 0.002 s is 88.2 samples, so 88.
    return static_cast<std::size_t>(std::max(0.0, seconds) * kRate);
}

// The release is a factor on top of the other stages, so in a short sound it can overlap the
// attack or decay. With the default envelope over 1 s, t = 0.03 is halfway through the decay and
// gives 0.85; t = 0.975 is halfway through the release and gives 0.7 * 0.5 = 0.35.
double envelopeAt(const Envelope& e, double t, double total) {
    double level;
    if (t < e.attack)
        level = e.attack > 0 ? t / e.attack : 1.0;
    else if (t < e.attack + e.decay)
        level = 1.0 - (1.0 - e.sustain) * (t - e.attack) / std::max(e.decay, 1e-9);
    else
        level = e.sustain;
    const double untilEnd = total - t;
    if (untilEnd < e.release) level *= std::max(0.0, untilEnd / std::max(e.release, 1e-9));
    return level;
}

double waveAt(Wave w, double phase) {  // phase in cycles
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(2.0 * std::numbers::pi * p);
        case Wave::Square:
            return p < 0.5 ? 0.8 : -0.8;
        case Wave::Triangle:
            // Starts at its peak: p = 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
            return 4.0 * std::abs(p - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * p - 1.0;
    }
    return 0.0;
}

}  // namespace

Buffer tone(double frequency, double seconds, Wave wave, Envelope env, float level) {
    return sweep(frequency, frequency, seconds, wave, env, level);
}

Buffer sweep(double f0, double f1, double seconds, Wave wave, Envelope env, float level) {
    const std::size_t n = sampleCount(seconds);
    Buffer out(n);
    double phase = 0.0;
    // An exponential glide needs two positive ends; otherwise the pitch stays at f0. From 200 to
    // 800 Hz the ratio is 4, and halfway through the pitch is 200 * 2 = 400 Hz.
    const double ratio = f0 > 0 && f1 > 0 ? f1 / f0 : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f0 * std::pow(ratio, seconds > 0 ? t / seconds : 0.0);
        out[i] = static_cast<float>(level * envelopeAt(env, t, seconds) * waveAt(wave, phase));
        // Phase is summed step by step because the frequency changes; computing it as f * t would
        // bend the pitch away from the intended glide.
        phase += f / kRate;
    }
    return out;
}

Buffer noise(double seconds, unsigned seed, double cutoff, Envelope env, float level) {
    const std::size_t n = sampleCount(seconds);
    Buffer out(n);
    // The + 1 gives seed 0 a nonzero state; from zero, the xorshift steps below would yield zero
    // forever.
    std::uint32_t state = seed * 2654435761u + 1u;
    // Share of the gap to the input that the filter closes per sample: about 0.13 for a 1000 Hz
    // cutoff. At 1.0, used for no cutoff, y equals the white noise itself.
    const double alpha =
        cutoff > 0 ? 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / kRate) : 1.0;
    double y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
        y += alpha * (white - y);
        const double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(level * envelopeAt(env, t, seconds) * y);
    }
    return out;
}

Buffer silence(double seconds) {
    return Buffer(sampleCount(seconds), 0.0f);
}

Buffer mix(const Buffer& a, const Buffer& b, double offsetSeconds) {
    const std::size_t off = sampleCount(offsetSeconds);
    // Long enough for whichever ends later: 100 samples mixed with 50 starting at sample 80 give
    // 130.
    Buffer out(std::max(a.size(), off + b.size()), 0.0f);
    std::copy(a.begin(), a.end(), out.begin());
    for (std::size_t i = 0; i < b.size(); ++i) out[off + i] += b[i];
    return out;
}

Buffer concat(const std::vector<Buffer>& parts) {
    Buffer out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Buffer strike(double fundamental, const std::vector<Partial>& partials, double seconds, float level,
              double tapSeconds, unsigned seed) {
    const std::size_t n = sampleCount(seconds);
    Buffer out(n, 0.0f);
    const double nyquist = kRate / 2.0;
    float total = 0.0f;
    for (const Partial& p : partials) total += std::abs(p.level);
    // Dividing by the summed levels keeps the partials within -1..1 even if all peak together.
    // Partials skipped below still count in the sum.
    const float norm = total > 0.0f ? 1.0f / total : 0.0f;
    for (const Partial& p : partials) {
        const double f = fundamental * p.ratio;
        // A partial at or above half the sample rate would fold back as a false lower pitch.
        if (f <= 0.0 || f >= nyquist) continue;
        const double fall = p.decay > 0 ? 1.0 / p.decay : 1e9;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            out[i] += static_cast<float>(norm * p.level * std::exp(-fall * t) *
                                         std::sin(2.0 * std::numbers::pi * f * t));
        }
    }
    // A 1 ms fade-in keeps the onset from clicking; the partials' decay and a
    // short fade-out end the clip in silence.
    const double fadeIn = 0.001, fadeOut = std::min(0.01, seconds / 4);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double g = level;
        if (t < fadeIn) g *= t / fadeIn;
        if (seconds - t < fadeOut) g *= std::max(0.0, (seconds - t) / fadeOut);
        out[i] = static_cast<float>(out[i] * g);
    }
    if (tapSeconds > 0) {
        // Mixed in after the fades, so the 1 ms fade-in does not soften the contact. With no
        // sustain the tap dies within tapSeconds, and a tap longer than the body lengthens the
        // result.
        const Envelope tapEnv{0.0005, tapSeconds, 0.0, 0.0};
        out = mix(out, noise(tapSeconds, seed, fundamental * 6.0, tapEnv, level * 0.5f));
    }
    return out;
}

Buffer woodKnock(double fundamental, double seconds, float level, unsigned seed) {
    // Modes of a free bar (1, 2.76, 5.40, 8.93), damped harder the higher
    // they are: hard wood rings briefly and mostly at its fundamental.
    return strike(
        fundamental,
        {{1.0, 1.0f, 0.045}, {2.76, 0.45f, 0.018}, {5.40, 0.2f, 0.008}, {8.93, 0.08f, 0.004}},
        seconds, level, 0.003, seed);
}

double noteFrequency(int midi) {
    // Twelve semitones double the frequency: note 81 gives 440 * 2 = 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

AudioClipPtr toClip(std::string name, const Buffer& buffer) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples.resize(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // tanh stays within -1..1, so the result cannot pass 32000 and overflow 16 bits, however
        // many buffers were added up. A sample of 1.0 becomes about 24371.
        const double soft = std::tanh(static_cast<double>(buffer[i]));
        clip->samples[i] = static_cast<std::int16_t>(std::lround(soft * 32000.0));
    }
    return clip;
}

Buffer pluck(double frequency, double seconds, float level, double ring, double brightness) {
    const std::size_t n = sampleCount(seconds);
    Buffer out(n, 0.0f);
    // At least two samples are needed because out[1] is written directly below, and ring is a
    // divisor.
    if (frequency <= 0 || ring <= 0 || n < 2) return out;
    constexpr int kHarmonics = 8;
    double weights[kHarmonics];
    double total = 0;
    for (int k = 0; k < kHarmonics; ++k) {
        // With brightness 0.5 the weights run 1, 0.25, 0.083 and on down; with 0 only the
        // fundamental is left, as pow(0, 0) is 1.
        weights[k] = std::pow(std::clamp(brightness, 0.0, 1.0), k) / (k + 1);
        if (frequency * (k + 1) >= kRate / 2) weights[k] = 0;
        total += weights[k];
    }
    // Each harmonic is a damped sine, r^i sin(w i), made by its two-term
    // recurrence instead of an exp and a sin per sample; the harmonics run
    // side by side, so their recurrences overlap in the processor. Music is
    // made of many plucks.
    double c1[kHarmonics], c2[kHarmonics], gain[kHarmonics], p1[kHarmonics], p2[kHarmonics];
    std::size_t audible[kHarmonics];
    int used = 0;
    for (int k = 0; k < kHarmonics; ++k) {
        const double a = weights[k] / total;
        if (a < 0.002) continue;  // inaudible under the others
        const double w = 2.0 * std::numbers::pi * frequency * (k + 1) / kRate;
        // Decay per sample. The fundamental falls to 1/e in `ring` seconds, and the second
        // harmonic fades 1.7 times as fast.
        const double r = std::exp(-(1.0 + 0.7 * k) / (ring * kRate));
        c1[used] = 2.0 * r * std::cos(w);
        c2[used] = r * r;
        gain[used] = a;
        // Seeds the recurrence with its samples 0 and 1, namely 0 and r sin(w). That is why out[1]
        // is filled here and the main loop starts at 2.
        p2[used] = 0.0;
        p1[used] = r * std::sin(w);
        // Past 1e-5 of its start (far under the 16-bit floor) it adds nothing;
        // higher harmonics die sooner, so the list only ever shortens at its end.
        audible[used] = static_cast<std::size_t>(std::log(1e-5) / std::log(r)) + 2;
        out[1] += static_cast<float>(a * p1[used]);
        ++used;
    }
    for (std::size_t i = 2; i < n; ++i) {
        while (used > 0 && audible[used - 1] <= i) --used;
        // The rest of the buffer is already zero.
        if (used == 0) break;
        double sum = 0.0;
        for (int k = 0; k < used; ++k) {
            const double y = c1[k] * p1[k] - c2[k] * p2[k];
            p2[k] = p1[k];
            p1[k] = y;
            sum += gain[k] * y;
        }
        out[i] = static_cast<float>(sum);
    }
    // A 2 ms onset keeps the attack from clicking; a short fade ends it in silence.
    const std::size_t onset = std::min(n, sampleCount(0.002));
    // Limited to what follows the onset, so the two ramps never overlap.
    const std::size_t fade = std::min(n - onset, sampleCount(std::min(0.02, seconds / 4)));
    for (std::size_t i = 0; i < n; ++i) {
        double g = level;
        if (i < onset) g *= static_cast<double>(i) / static_cast<double>(onset);
        if (i + fade >= n && fade > 0)
            g *= static_cast<double>(n - 1 - i) / static_cast<double>(fade);
        out[i] = static_cast<float>(out[i] * g);
    }
    return out;
}

Buffer pad(double frequency, double seconds, Envelope env, float level, double detuneCents) {
    const std::size_t n = sampleCount(seconds);
    Buffer out(n);
    // 1200 cents make an octave, so 7 cents is a factor of about 1.004: around 440 Hz the side
    // voices lie near 441.8 and 438.2 Hz.
    const double spread = std::pow(2.0, detuneCents / 1200.0);
    const double steps[3] = {frequency / kRate, frequency * spread / kRate,
                             frequency / spread / kRate};
    const double mixes[3] = {0.4, 0.3, 0.3};
    // A little apart, so the voices do not start in step; spread wider, they
    // would cancel the fundamental.
    double phases[3] = {0.0, 0.06, 0.12};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            v += mixes[k] * (4.0 * std::abs(phases[k] - 0.5) - 1.0);  // triangle
            phases[k] += steps[k];
            // One subtraction is enough while a step stays below a full cycle, that is, for
            // frequencies under the sample rate.
            if (phases[k] >= 1.0) phases[k] -= 1.0;
        }
        out[i] = static_cast<float>(level * envelopeAt(env, t, seconds) * v);
    }
    // The cutoff follows the note at four times its frequency and stops rising at 3000 Hz, reached
    // by a 750 Hz note.
    return lowPass(out, std::min(4.0 * frequency, 3000.0));
}

Buffer lowPass(const Buffer& in, double cutoff) {
    if (cutoff <= 0) return in;
    const double alpha = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / kRate);
    Buffer out(in.size());
    double y = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        y += alpha * (in[i] - y);
        out[i] = static_cast<float>(y);
    }
    return out;
}

void addLooped(Buffer& loop, const Buffer& b, double offsetSeconds, float gain) {
    // Also guards the modulo below against a zero length.
    if (loop.empty()) return;
    const std::size_t n = loop.size();
    // An offset past the end wraps round, and so does b: in a loop of 10 samples, four samples
    // starting at 8 land on 8, 9, 0 and 1.
    std::size_t at = sampleCount(offsetSeconds) % n;
    for (std::size_t i = 0; i < b.size(); ++i) {
        loop[at] += gain * b[i];
        if (++at == n) at = 0;
    }
}

}  // namespace synth
}  // namespace engine
