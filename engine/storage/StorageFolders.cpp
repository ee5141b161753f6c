/*
 * Resolves both folders afresh on each call, from an override kept in a function-local static or
 * else from the environment, so a later change shows in the next call.
 */
#include "engine/storage/StorageFolders.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
fs::path& configOverride() {
    static fs::path p;
    return p;
}
fs::path& dataOverride() {
    static fs::path p;
    return p;
}
}  // namespace

fs::path StorageFolders::fromEnvironment(const char* overrideVar, const char* xdgVar,
                                         const char* homeFallback) {
    // Taken as it stands: a relative path is accepted and no "quillon" is added.
    if (const char* v = std::getenv(overrideVar); v && *v) return v;
    // XDG requires absolute paths; a relative value is ignored.
    if (const char* x = std::getenv(xdgVar); x && *x && fs::path(x).is_absolute())
        return fs::path(x) / "quillon";
    // homeFallback must be relative, since appending an absolute path would discard HOME.
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / homeFallback / "quillon";
    Log::warning(std::string("Neither ") + overrideVar + ", " + xdgVar +
                 " nor HOME is set; using ./.quillon");
    // Relative to the working directory, and the same folder for config and data.
    return fs::path(".quillon");
}

fs::path StorageFolders::configDir() {
    if (!configOverride().empty()) return configOverride();
    return fromEnvironment("QUILLON_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

fs::path StorageFolders::dataDir() {
    if (!dataOverride().empty()) return dataOverride();
    return fromEnvironment("QUILLON_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

// Call before the first Settings::instance(), which fixes its file path when created.
void StorageFolders::setConfigDir(fs::path dir) {
    configOverride() = std::move(dir);
}
void StorageFolders::setDataDir(fs::path dir) {
    dataOverride() = std::move(dir);
}

}  // namespace engine
