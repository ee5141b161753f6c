#pragma once
// An audio device that keeps a list of every one-shot it was asked to play
// (clip name and volume), for tests of which sound an event makes.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

class RecordingAudio final : public engine::AudioDevice {
public:
    struct Shot {
        std::string clip;
        float volume;
    };
    // Installs a recording device; the returned list lives as long as the device.
    static RecordingAudio& install() {
        auto device = std::make_unique<RecordingAudio>();
        RecordingAudio& ref = *device;
        engine::AudioDevice::install(std::move(device));
        return ref;
    }

    std::vector<Shot> shots;
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Shot& s : shots) out.push_back(s.clip);
        return out;
    }

    bool silent() const override { return true; }
    int playOneShot(const engine::AudioClipPtr& clip, float volume) override {
        shots.push_back({clip ? clip->name : std::string("<none>"), volume});
        return clip ? static_cast<int>(shots.size()) : -1;
    }
    int oneShotsPlaying() const override { return 0; }
    void playMusic(const engine::AudioClipPtr& clip, float volume, bool) override {
        hasMusic_ = static_cast<bool>(clip);
        paused_ = false;
        volume_ = volume;
    }
    void pauseMusic() override { paused_ = hasMusic_; }
    void resumeMusic() override { paused_ = false; }
    void stopMusic() override { hasMusic_ = paused_ = false; }
    void setMusicVolume(float v) override { volume_ = v; }
    bool musicPlaying() const override { return hasMusic_ && !paused_; }
    bool musicPaused() const override { return hasMusic_ && paused_; }
    float musicVolume() const override { return volume_; }

private:
    bool hasMusic_ = false, paused_ = false;
    float volume_ = 1.0f;
};
