/*
 * Checks sound from generated samples up to the output device. Synthesised clips are played on a
 * silent device, whose one-shots run out by the time handed to update(), and then through
 * AudioSource components, which act on the one installed device. Those tests install a silent
 * device first and remove it at the end, so nothing carries over to the next test. The last tests
 * steer SDL through environment variables, set before the device is opened and unset before the
 * checks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(ClipSynth, MakesClipsOfTheAskedLengthAndShape) {
    const auto a = synth::toClip("beep", synth::tone(440, 0.5));
    EXPECT_EQ(a->samples.size(), static_cast<std::size_t>(AudioClip::kSampleRate / 2));
    EXPECT_NEAR(a->duration(), 0.5, 1e-6);
    // Envelope: silent at both ends, loud in the middle.
    EXPECT_LT(std::abs(a->samples.front()), 100);
    EXPECT_LT(std::abs(a->samples.back()), 1000);
    // The peak is taken over absolute values, as a wave swings both ways. A clip that was silent
    // throughout would pass the two end checks but fail this one.
    int peak = 0;
    for (auto s : a->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 10000);
    // Deterministic, and a mix is as long as its longest part.
    EXPECT_EQ(synth::noise(0.1, 3), synth::noise(0.1, 3));
    // The second argument alone changes the noise, so equal arguments repeat the same samples and
    // different ones do not.
    EXPECT_NE(synth::noise(0.1, 3), synth::noise(0.1, 4));
    // The last argument delays the second part: 0.05 s of delay plus 0.2 s of tone ends at 0.25 s,
    // well past the 0.1 s of silence.
    EXPECT_EQ(synth::mix(synth::silence(0.1), synth::tone(300, 0.2), 0.05).size(),
              synth::silence(0.25).size());
    // Equal names and equal samples still give different ids, so an id stands for one clip object
    // and not for its content.
    EXPECT_NE(a->id, synth::toClip("beep", synth::tone(440, 0.5))->id);
}

TEST(SilentDevice, OneShotsOverlapAndMusicPausesAndResumes) {
    auto dev = AudioDevice::openSilent();
    const auto clip = synth::toClip("yes", synth::tone(660, 0.3));
    EXPECT_GE(dev->playOneShot(clip, 0.5f), 0);
    EXPECT_GE(dev->playOneShot(clip, 0.5f), 0);
    EXPECT_EQ(dev->oneShotsPlaying(), 2) << "the second does not cut the first";
    // The clips last 0.3 s. After 0.2 s both still play; after 0.4 s both have ended and their
    // voices are free again.
    dev->update(0.2);
    EXPECT_EQ(dev->oneShotsPlaying(), 2);
    dev->update(0.2);
    EXPECT_EQ(dev->oneShotsPlaying(), 0);
    EXPECT_EQ(dev->playOneShot(nullptr, 1.0f), -1);

    // No one-shot is playing at this point, so exactly kVoices calls fill the device and the next
    // one gets -1, the same answer as for a null clip.
    for (int i = 0; i < AudioDevice::kVoices; ++i) dev->playOneShot(clip, 1.0f);
    EXPECT_EQ(dev->playOneShot(clip, 1.0f), -1) << "every voice busy";

    const auto music = synth::toClip("music", synth::tone(220, 1.0));
    dev->playMusic(music, 2.0f, true);
    EXPECT_TRUE(dev->musicPlaying());
    EXPECT_FLOAT_EQ(dev->musicVolume(), 1.0f) << "volumes are clamped";
    dev->pauseMusic();
    EXPECT_FALSE(dev->musicPlaying());
    EXPECT_TRUE(dev->musicPaused());
    dev->resumeMusic();
    EXPECT_TRUE(dev->musicPlaying());
}

TEST(AudioSource, PlaysOnTheCurrentDevice) {
    Engine engine;
    // The source finds its device through AudioDevice::current(), so one must be installed before
    // play().
    AudioDevice::install(AudioDevice::openSilent());
    GameObject& o = GameObject::create("Sounds");
    auto& src = o.addComponent<AudioSource>();
    src.clip = synth::toClip("loop", synth::tone(200, 1.0));
    src.play();
    EXPECT_TRUE(src.isPlaying());
    src.pause();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(AudioDevice::current().musicPaused());
    src.unPause();
    // The new volume reaches the device at once, with no frame run in between.
    src.setVolume(0.25f);
    EXPECT_FLOAT_EQ(AudioDevice::current().musicVolume(), 0.25f);
    src.playOneShot(synth::toClip("tick", synth::tone(900, 0.1)));
    src.playOneShot(synth::toClip("tick", synth::tone(900, 0.1)));
    EXPECT_EQ(AudioDevice::current().oneShotsPlaying(), 2);
    AudioDevice::install(nullptr);
}

TEST(AudioSource, OnlyTheLastSourceToPlayDrivesTheMusicAndItsDestructionStopsIt) {
    Engine engine;
    AudioDevice::install(AudioDevice::openSilent());
    AudioDevice& dev = AudioDevice::current();
    GameObject& menu = GameObject::create("Menu music");
    auto& a = menu.addComponent<AudioSource>();
    a.clip = synth::toClip("menu", synth::tone(200, 1.0));
    a.volume = 0.8f;
    GameObject& game = GameObject::create("Game music");
    auto& b = game.addComponent<AudioSource>();
    b.clip = synth::toClip("game", synth::tone(300, 1.0));
    b.volume = 0.3f;
    engine.runFrame(1.0 / 60.0);
    a.play();
    b.play();  // takes the voice
    // The frame gives the replaced source its chance to push its own volume. The device must stay
    // at 0.3 and not go back to 0.8.
    engine.runFrame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(dev.musicVolume(), 0.3f) << "the replaced source does not fight for volume";
    EXPECT_FALSE(a.isPlaying());
    a.stop();
    a.pause();
    EXPECT_TRUE(b.isPlaying()) << "the replaced source cannot stop or pause the new music";
    ASSERT_TRUE(dev.musicPlaying());
    // destroy() takes effect at the end of a frame, so one has to run before the music can be
    // expected to stop.
    game.destroy();
    engine.runFrame(1.0 / 60.0);
    EXPECT_FALSE(dev.musicPlaying()) << "no music left playing without its source";
    AudioDevice::install(nullptr);
}

TEST(AudioDevice, HeadlessIsSilent) {
    EXPECT_TRUE(AudioDevice::open(true)->silent());
}

// Everything written to stderr while it lives, for checking what a library
// printed behind our back.
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so output that bypasses this program's own logging is caught
    // too. Flushing first sends text buffered earlier to the real stderr and keeps it out of the
    // capture.
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    // Call it exactly once: it puts the real stderr back and closes both the saved descriptor and
    // the file.
    std::string finish() {
        // Text still buffered must reach the file before the descriptor is switched back, or it
        // would appear on the console and be missing from the result.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::string out;
        // The redirected descriptor shares its position with the file, which now stands at the end
        // of what was written.
        std::rewind(file_);
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, file_)) out.append(buf, n);
        std::fclose(file_);
        return out;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// No sound device: the game says so in one line of its own, and the sound
// library's own complaints stay off the console.
TEST(AudioDevice, MissingDeviceIsOneLineAndNoLibraryNoise) {
    // Forcing a driver and a device name that does not exist makes opening fail even on a machine
    // with working sound.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "quillon-no-such-device", 1);
    LogCapture log;
    StderrCapture err;
    auto dev = AudioDevice::open(false);
    // Ends the capture before the checks, so stderr is back in place while they run.
    const std::string printed = err.finish();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");
    EXPECT_TRUE(dev->silent());
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.text.find("No audio device") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

// SDL's dummy audio driver plays into nothing at real speed, which is enough
// to check the mixer device's own bookkeeping on a machine without sound.
TEST(MixerDevice, OneShotsOverlapOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto dev = AudioDevice::open(false);
    unsetenv("SDL_AUDIODRIVER");
    if (dev->silent()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    // The driver runs at real speed, so a clip of five seconds is still playing when the later
    // checks count the voices.
    const auto clip = synth::toClip("long", synth::tone(440, 5.0));
    EXPECT_GE(dev->playOneShot(clip, 0.5f), 1);
    EXPECT_GE(dev->playOneShot(clip, 0.5f), 1);
    EXPECT_EQ(dev->oneShotsPlaying(), 2);
    dev->playMusic(clip, 0.3f, true);
    EXPECT_TRUE(dev->musicPlaying());
    EXPECT_EQ(dev->oneShotsPlaying(), 2) << "music has its own voice";
    dev->pauseMusic();
    EXPECT_TRUE(dev->musicPaused());
    dev->resumeMusic();
    EXPECT_TRUE(dev->musicPlaying());
    dev->stopMusic();
    EXPECT_FALSE(dev->musicPlaying());
}
