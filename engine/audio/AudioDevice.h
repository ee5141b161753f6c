#pragma once
// The sound output: SDL2_mixer on a real device, or a silent device that keeps
// the same bookkeeping (voices, music state, volumes) when headless or when no
// audio device can be opened. One-shots overlap, each on its own voice; the
// music has one voice of its own that pauses and resumes.
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // The silent device when headless; otherwise SDL2_mixer, falling back to
    // the silent device (with a log line) when no device opens.
    static std::unique_ptr<AudioDevice> open(bool headless);
    static std::unique_ptr<AudioDevice> openSilent();
    // The device sounds play on: the one installed by the platform, or a
    // silent one until then.
    static AudioDevice& current();
    static void install(std::unique_ptr<AudioDevice> device);

    virtual bool silent() const = 0;

    // Starts clip once at volume 0..1 alongside whatever is playing. Returns
    // the voice used, or -1 when every voice is busy or the clip is empty.
    virtual int playOneShot(const AudioClipPtr& clip, float volume) = 0;
    // Voices playing one-shots now.
    virtual int oneShotsPlaying() const = 0;

    virtual void playMusic(const AudioClipPtr& clip, float volume, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool musicPlaying() const = 0;  // started and not paused
    virtual bool musicPaused() const = 0;
    virtual float musicVolume() const = 0;

    // Once per frame with the real frame time; the silent device ages its voices.
    virtual void update(double realDeltaSeconds) {}

    static constexpr int kVoices = 16;
};

}  // namespace engine
