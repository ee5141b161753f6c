/*
 * Checks the menu's sounds by measuring their samples: length, loudness, pitch and how far the
 * wave jumps between neighbouring samples, which is what is heard as a click. The finished clips
 * are measured first and then the synthesis functions with simple inputs whose result can be
 * worked out by hand. The helpers at the top turn a run of samples into one number for the tests
 * to compare with a limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/MenuClips.h"
#include "engine/audio/ClipSynth.h"

using namespace engine;

namespace {
// Loudest sample in [from, to), with the end cut to the clip's size, so the defaults cover the
// whole clip. An empty range gives 0. The samples are widened to int before abs, so -32768 does
// not overflow.
int peak(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}
// Largest jump between neighbours within [from, to). Unlike in peak, the end is not cut to the
// size, so the caller must keep it within the clip.
int largestStep(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int m = 0;
    for (std::size_t i = from + 1; i < to; ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}
// Upward zero crossings per second.
double pitchOf(const synth::Buffer& b) {
    // A plain wave rises through zero once per cycle, so 440 crossings in one second mean 440 Hz.
    // Strong overtones could add crossings and spoil the count.
    int crossings = 0;
    for (std::size_t i = 1; i < b.size(); ++i) crossings += b[i - 1] < 0 && b[i] >= 0;
    return crossings / (static_cast<double>(b.size()) / AudioClip::kSampleRate);
}
}  // namespace

TEST(MenuMusic, IsAShortPhraseThatLoopsWithoutASeam) {
    const AudioClipPtr music = MenuClips::music();
    const auto& s = music->samples;
    EXPECT_NEAR(music->duration(), MenuClips::musicSeconds(), 1e-3);
    EXPECT_LT(music->duration(), 30.0) << "a phrase, not a piece";
    EXPECT_GT(peak(s), 8000) << "audible";
    EXPECT_LT(peak(s), 32000) << "no clipping";
    // Across the loop point the wave moves no more than it does anywhere
    // near it: no click. Notes ring over the end, so it is not silent there.
    const std::size_t window = AudioClip::kSampleRate / 10;
    // When the clip repeats, the first sample directly follows the last, so their difference is
    // the jump heard at the loop point.
    const int seam = std::abs(s.front() - s.back());
    const int nearby =
        std::max(largestStep(s, 0, window), largestStep(s, s.size() - window, s.size()));
    EXPECT_LE(seam, nearby);
    EXPECT_GT(peak(s, s.size() - window), 1000) << "the phrase runs on into its start";
    // Compares the pointers, so a second call must hand out the same clip and not an equal copy.
    EXPECT_EQ(MenuClips::music(), music) << "made once";
}

TEST(MenuSounds, AreShortAudibleAndStartAndEndInSilence) {
    struct Case {
        const char* name;
        AudioClipPtr clip;
    } cases[] = {
        {"neutrum", MenuClips::neutrum()},
        {"yes", MenuClips::yes()},
        {"no", MenuClips::no()},
        {"cancel", MenuClips::cancel()},
        {"page", MenuClips::page()},
        {"dialog open", MenuClips::dialogOpen()},
        {"dialog close", MenuClips::dialogClose()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.clip);
        EXPECT_GT(c.clip->duration(), 0.05);
        EXPECT_LE(c.clip->duration(), 0.4) << "over before the next press";
        EXPECT_GT(peak(c.clip->samples), 3000);
        EXPECT_LT(std::abs(c.clip->samples.front()), 300) << "no click as it starts";
        EXPECT_LT(std::abs(c.clip->samples.back()), 300) << "none as it stops";
    }
}

TEST(ClipRecipes, APluckHasItsPitchAndDiesAway) {
    for (double f : {110.0, 440.0, 1174.66}) {
        SCOPED_TRACE(f);
        const synth::Buffer b = synth::pluck(f, 1.0, 0.5f, 0.3, 0.0);  // the fundamental alone
        // Crossings are counted in whole numbers, so the count can be off by about one; the extra
        // 1 Hz allows for that. At 440 Hz the tolerance is 5.4 Hz.
        EXPECT_NEAR(pitchOf(b), f, f * 0.01 + 1.0);
        float early = 0, late = 0;
        for (std::size_t i = 0; i < 4410; ++i) early = std::max(early, std::abs(b[i]));
        // Stops 4410 samples before the end, so silence at the very end alone cannot pass for a
        // note that dies away.
        for (std::size_t i = b.size() - 8820; i < b.size() - 4410; ++i)
            late = std::max(late, std::abs(b[i]));
        EXPECT_LT(late, early * 0.1f);
    }
}

TEST(ClipRecipes, AddLoopedWrapsPastTheEndToTheStart) {
    synth::Buffer out = synth::silence(1.0);
    const synth::Buffer burst(AudioClip::kSampleRate / 2, 1.0f);  // half a second
    // Half a second placed at 0.75 s in a loop of one second fills the last quarter and wraps into
    // the first, at half level. The two middle quarters stay at 0.
    synth::addLooped(out, burst, 0.75, 0.5f);
    ASSERT_EQ(out.size(), synth::silence(1.0).size()) << "keeps the loop's length";
    const std::size_t q = AudioClip::kSampleRate / 4;
    EXPECT_FLOAT_EQ(out[0], 0.5f) << "wrapped";
    EXPECT_FLOAT_EQ(out[q - 1], 0.5f);
    EXPECT_FLOAT_EQ(out[q], 0.0f);
    EXPECT_FLOAT_EQ(out[3 * q - 1], 0.0f);
    EXPECT_FLOAT_EQ(out[3 * q], 0.5f);
    // An empty loop has no place to wrap to, so it must come back empty.
    synth::Buffer none;
    synth::addLooped(none, burst, 0.0);
    EXPECT_TRUE(none.empty());
    // 2.75 s is two whole rounds plus 0.75 s, so the burst lands where the first one did and adds
    // to it: 0.5 + 0.5 = 1.0.
    synth::addLooped(out, burst, 2.75, 0.5f);  // offsets wrap too
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(ClipRecipes, LowPassKeepsTheLowAndDampsTheHigh) {
    auto level = [](const synth::Buffer& b) {
        float m = 0;
        // Measures the second half alone, so the filter's settling at the start does not count.
        for (std::size_t i = b.size() / 2; i < b.size(); ++i) m = std::max(m, std::abs(b[i]));
        return m;
    };
    const synth::Envelope flat{0.0, 0.0, 1.0, 0.0};
    const synth::Buffer low = synth::tone(100, 0.2, synth::Wave::Sine, flat, 1.0f);
    // 8000 Hz lies four octaves above the 500 Hz limit used below, while 100 Hz lies well under
    // it.
    const synth::Buffer high = synth::tone(8000, 0.2, synth::Wave::Sine, flat, 1.0f);
    EXPECT_GT(level(synth::lowPass(low, 500)), 0.9f);
    EXPECT_LT(level(synth::lowPass(high, 500)), 0.1f);
    const synth::Buffer soft = synth::pad(220, 0.5, {0.1, 0.1, 0.8, 0.1}, 0.3f);
    EXPECT_NEAR(pitchOf(soft), 220, 5);
}
