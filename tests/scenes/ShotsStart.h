#pragma once
// The start of every *_shots program: one argument, the folder the pictures
// go to, made if missing, with the settings and the data folder kept in it
// (never the user's: a game scene saves its game in progress there, which the
// home menu would then offer to resume) and the game's assets found.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/core/Resources.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"

// The folder, or nothing after the usage line (exit status 2 then).
inline std::optional<std::filesystem::path> startShots(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return std::nullopt;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    engine::Settings::useFile(out / "settings.json");
    engine::StorageFolders::setDataDir(out / "data");
    engine::Resources::setRoot(QUILLON_ASSETS);
    return out;
}
