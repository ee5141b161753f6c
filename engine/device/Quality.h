#pragma once
// Graphics quality presets, picked by index. Level 0 is the lowest; the game
// chooses 1 to 3 from the memory size. What a level changes: the raster scale
// of SVG pictures (below 1: lighter textures, scaled up when drawn), smooth or
// nearest-pixel scaling, and the frame-rate cap of the window. Levels 2 and 3
// draw pictures at their exact pixel size, which is also the fastest copy.
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Platform;

struct QualityPreset {
    std::string name;
    float textureScale = 1.0f;
    bool smoothScaling = true;
    int frameRateCap = 60;
};

class Quality {
public:
    static const std::vector<QualityPreset>& presets();
    static int level();
    static const QualityPreset& current();
    // Out-of-range levels are clamped, with a warning.
    static void setLevel(int level);
    // Fired with the new level after each change.
    static OwnedEvent<Quality, int>& changed();
};

// Platform notifications and requests that are not drawing or input.
class Device {
public:
    // The system is short of memory (SDL_APP_LOWMEMORY); passed on by the
    // platform from its event pump.
    static OwnedEvent<Platform>& lowMemory();
    // Ends the main loop after the current frame.
    static void quit();
};

}  // namespace engine
