#pragma once
// What the game scene benchmarks share: a headless software display at the
// engine's size with the sprites of the interface and of every theme, as the
// game itself loads them.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/device/Platform.h"
#include "scenes/GameScene.h"

inline engine::PlatformOptions headlessGameSceneOptions() {
    namespace fs = std::filesystem;
    engine::PlatformOptions o;
    o.headless = true;
    o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "ui");
    for (std::string_view t : kGameThemes)
        o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "themes" / std::string(t));
    return o;
}
