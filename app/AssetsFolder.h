#pragma once
// Where the game's assets are: the --assets folder or $QUILLON_ASSETS when
// given; else, for an installed game, share/quillon beside its bin/ folder
// (so an installed tree can be moved as a whole), then the data folder the
// build was configured with; and in the build tree, the source tree's
// assets/ before any installed copy. Empty when none is found.
#include <filesystem>
#include <string>

std::filesystem::path locateAssets(const std::string& explicitFolder);
