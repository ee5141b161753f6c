#pragma once
// Where the game keeps its files: the config folder (settings) and the
// persistent data folder (log file, downloads).
//
// Each folder is, by precedence: the command-line option (--config-dir DIR,
// --data-dir DIR), the environment variable (QUILLON_CONFIG_DIR,
// QUILLON_DATA_DIR), then the XDG location ($XDG_CONFIG_HOME/quillon or
// ~/.config/quillon; $XDG_DATA_HOME/quillon or ~/.local/share/quillon).
// Folders are created when first written to, not when asked for.
#include <filesystem>
#include <string>

namespace engine {

class StorageFolders {
public:
    static std::filesystem::path configDir();
    static std::filesystem::path dataDir();
    // Explicit folders (the command line, tests); empty restores the default.
    static void setConfigDir(std::filesystem::path dir);
    static void setDataDir(std::filesystem::path dir);

    // The default for one folder from the environment alone.
    static std::filesystem::path fromEnvironment(const char* overrideVar, const char* xdgVar,
                                                 const char* homeFallback);
};

}  // namespace engine
