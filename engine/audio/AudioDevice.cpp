/*
 * Plays clips on SDL2_mixer channels, or only counts down their lengths when there is no device to
 * use. open() chooses between the two, and install() puts the result in the process-wide slot that
 * current() reads, filling it with a silent device if it is empty. The mixer device converts a
 * clip to stereo on first use and caches it under the clip's id, and both one-shots and music
 * start from that cached chunk.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef QUILLON_HAVE_ALSA
#include <alsa/error.h>
#endif

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {
namespace {

#ifdef QUILLON_HAVE_ALSA
extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA prints every failed lookup of its configuration (a machine without a
// sound card gives a dozen "ALSA lib ..." lines) straight to stderr, from
// whichever thread touched it, then reports the failure to SDL anyway; that
// failure becomes our one log line. Replacing its error printer, once and
// before SDL loads it, silences only those lines, for every later device
// probe too; redirecting stderr instead would also swallow our own log from
// other threads and miss what SDL's device threads print afterwards.
void quietenSoundLibrary() {
#ifdef QUILLON_HAVE_ALSA
    static const bool done = [] {
        snd_lib_error_set_handler(dropAlsaMessage);
        return true;
    }();
    (void)done;
#endif
}

int toMixVolume(float v) {
    // Adding 0.5 before the cast rounds to nearest: with a maximum of 128, 0.7 gives 89.6 + 0.5 =
    // 90.1, so 90, where a bare cast would give 89.
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class SilentDevice final : public AudioDevice {
public:
    bool silent() const override { return true; }
    int playOneShot(const AudioClipPtr& clip, float) override {
        if (!clip || clip->samples.empty()) return -1;
        // A voice is free once its remaining time is zero. Slot i is reported as voice i + 1, the
        // same numbering as the mixer device, where channel 0 is the music.
        for (int i = 0; i < kVoices; ++i) {
            if (remaining_[i] <= 0.0) {
                remaining_[i] = clip->duration();
                return i + 1;
            }
        }
        return -1;
    }
    int oneShotsPlaying() const override {
        return static_cast<int>(
            std::count_if(remaining_.begin(), remaining_.end(), [](double r) { return r > 0.0; }));
    }
    void playMusic(const AudioClipPtr& clip, float volume, bool) override {
        hasMusic_ = clip && !clip->samples.empty();
        paused_ = false;
        volume_ = std::clamp(volume, 0.0f, 1.0f);
    }
    void pauseMusic() override {
        if (hasMusic_) paused_ = true;
    }
    void resumeMusic() override { paused_ = false; }
    void stopMusic() override {
        hasMusic_ = false;
        paused_ = false;
    }
    void setMusicVolume(float v) override { volume_ = std::clamp(v, 0.0f, 1.0f); }
    bool musicPlaying() const override { return hasMusic_ && !paused_; }
    bool musicPaused() const override { return hasMusic_ && paused_; }
    float musicVolume() const override { return volume_; }
    void update(double dt) override {
        // Stopping at zero matters, as zero is what marks a voice as free.
        for (double& r : remaining_) r = std::max(0.0, r - dt);
    }

private:
    std::array<double, kVoices> remaining_{};
    bool hasMusic_ = false;
    bool paused_ = false;
    float volume_ = 1.0f;
};

constexpr int kMusicChannel = 0;  // reserved; one-shots use the others

class MixerDevice final : public AudioDevice {
public:
    ~MixerDevice() override {
        // The order counts: channels stop before their chunks are freed, and the mixer closes
        // before the SDL subsystem under it. The stereo buffers go last, with chunks_, after this
        // body has run.
        Mix_HaltChannel(-1);
        for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool silent() const override { return false; }

    int playOneShot(const AudioClipPtr& clip, float volume) override {
        Mix_Chunk* c = chunk(clip);
        if (!c) return -1;
        // -1 picks a free channel outside the reserved one, so a one-shot cannot land on the
        // music. A channel keeps the volume of its previous clip, so it must be set for each
        // start, once the channel is known.
        const int channel = Mix_PlayChannel(-1, c, 0);
        if (channel < 0) return -1;
        Mix_Volume(channel, toMixVolume(volume));
        return channel;
    }
    int oneShotsPlaying() const override {
        int n = 0;
        for (int i = 1; i <= kVoices; ++i) n += Mix_Playing(i) ? 1 : 0;
        return n;
    }
    void playMusic(const AudioClipPtr& clip, float volume, bool loop) override {
        Mix_Chunk* c = chunk(clip);
        // Halting comes before the null check, so asking for an empty clip still stops the current
        // music.
        Mix_HaltChannel(kMusicChannel);
        if (!c) return;
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        Mix_Volume(kMusicChannel, toMixVolume(volume_));
        Mix_PlayChannel(kMusicChannel, c, loop ? -1 : 0);
    }
    void pauseMusic() override { Mix_Pause(kMusicChannel); }
    void resumeMusic() override { Mix_Resume(kMusicChannel); }
    void stopMusic() override { Mix_HaltChannel(kMusicChannel); }
    void setMusicVolume(float v) override {
        volume_ = std::clamp(v, 0.0f, 1.0f);
        Mix_Volume(kMusicChannel, toMixVolume(volume_));
    }
    bool musicPlaying() const override {
        // Mix_Playing also counts a paused channel as playing, so both calls are needed to tell
        // the two states apart.
        return Mix_Playing(kMusicChannel) && !Mix_Paused(kMusicChannel);
    }
    bool musicPaused() const override {
        return Mix_Playing(kMusicChannel) && Mix_Paused(kMusicChannel);
    }
    float musicVolume() const override { return volume_; }

private:
    struct Converted {
        Mix_Chunk* chunk = nullptr;
        std::vector<std::int16_t> stereo;  // owned buffer the chunk points into
        // Weak, so that the cache does not keep a clip alive; its expiry is what lets
        // dropExpired() free the chunk.
        std::weak_ptr<const AudioClip> clip;
    };

    // Clips are mono; the device is opened as 16-bit stereo at the clip rate,
    // so a clip becomes a chunk by duplicating each sample.
    Mix_Chunk* chunk(const AudioClipPtr& clip) {
        if (!clip || clip->samples.empty()) return nullptr;
        auto it = chunks_.find(clip->id);
        if (it != chunks_.end()) return it->second.chunk;
        // Runs only on a cache miss, so replaying a known clip costs just the lookup.
        dropExpired();
        Converted c;
        c.stereo.resize(clip->samples.size() * 2);
        for (std::size_t i = 0; i < clip->samples.size(); ++i)
            c.stereo[2 * i] = c.stereo[2 * i + 1] = clip->samples[i];
        // The mixer does not copy these samples, so the buffer must live as long as the chunk. The
        // length is in bytes: 100 mono samples make 200 stereo ones, or 400 bytes.
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.stereo.data()),
                                    static_cast<Uint32>(c.stereo.size() * sizeof(std::int16_t)));
        c.clip = clip;
        if (!c.chunk) {
            Log::error("Cannot load sound clip " + clip->name + ": " + Mix_GetError());
            return nullptr;
        }
        Mix_Chunk* out = c.chunk;
        // Moving the vector hands over its heap block without relocating it, so the chunk's
        // pointer into it stays valid.
        chunks_.emplace(clip->id, std::move(c));
        return out;
    }
    // Frees chunks of clips that are gone and no longer playing.
    void dropExpired() {
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            bool busy = false;
            // A clip may expire while its chunk still sounds, and freeing it then would cut the
            // sound off. Mix_GetChunk can still report the last chunk of a finished channel, hence
            // the Mix_Playing test.
            for (int ch = 0; ch <= kVoices; ++ch)
                if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk) busy = true;
            if (it->second.clip.expired() && !busy) {
                Mix_FreeChunk(it->second.chunk);
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::unordered_map<std::uint64_t, Converted> chunks_;
    float volume_ = 1.0f;
};

}  // namespace

namespace {
std::unique_ptr<AudioDevice>& installed() {
    static std::unique_ptr<AudioDevice> d;
    return d;
}
}  // namespace

AudioDevice& AudioDevice::current() {
    auto& d = installed();
    if (!d) d = openSilent();
    return *d;
}

void AudioDevice::install(std::unique_ptr<AudioDevice> device) {
    // Destroys the previous device, so a reference kept from current() does not survive this call.
    installed() = std::move(device);
}

std::unique_ptr<AudioDevice> AudioDevice::openSilent() {
    return std::make_unique<SilentDevice>();
}

std::unique_ptr<AudioDevice> AudioDevice::open(bool headless) {
    if (headless) return openSilent();
    quietenSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("No audio device, sound is off: ") + SDL_GetError());
        return openSilent();
    }
    // With no format changes allowed, SDL converts for the hardware itself and the mixer keeps the
    // 16-bit stereo layout that chunk() produces. A buffer of 1024 frames lasts about 23 ms.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        Log::info(std::string("No audio device, sound is off: ") + Mix_GetError());
        // Balances the init above, as no MixerDevice exists whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return openSilent();
    }
    // One channel per one-shot voice plus the music: 17 in all, numbered 0 to 16. Reserving the
    // first keeps channel 0 out of the automatic choice.
    Mix_AllocateChannels(kVoices + 1);
    Mix_ReserveChannels(1);
    return std::make_unique<MixerDevice>();
}

}  // namespace engine
