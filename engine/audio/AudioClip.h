#pragma once
// A sound held in memory: mono 16-bit samples at 44.1 kHz. Every clip of the
// game is synthesised in code (ClipSynth); none is read from elsewhere.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;
    std::vector<std::int16_t> samples;
    std::uint64_t id = nextId();  // identifies the clip to the backend's cache

    double duration() const { return static_cast<double>(samples.size()) / kSampleRate; }

private:
    static std::uint64_t nextId();
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
