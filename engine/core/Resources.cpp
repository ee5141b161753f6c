/*
 * Maps resource names to files below one assets folder and reads them whole. The folder is kept in
 * a function-local static and searched for on first need unless setRoot() has supplied it. text()
 * relies on path(), which vets the name before touching the disk and then resolves it against
 * root().
 */
#include "engine/core/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
struct State {
    fs::path root;
    bool located = false;
};
State& state() {
    static State s;
    return s;
}

bool isDir(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// Relative, no "..", no root: a name can only reach files below the root.
bool safeName(std::string_view name) {
    if (name.empty()) return false;
    const fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

fs::path Resources::locateRoot(const fs::path& explicitRoot, const fs::path& executable) {
    // An explicit folder wins even when it is missing: the warning is logged and no other place is
    // tried, whereas a bad QUILLON_ASSETS falls through to the next candidates.
    if (!explicitRoot.empty()) {
        if (!isDir(explicitRoot))
            Log::warning("Assets folder " + explicitRoot.string() + " does not exist");
        return explicitRoot;
    }
    if (const char* env = std::getenv("QUILLON_ASSETS"); env && *env) {
        if (isDir(env)) return env;
        Log::warning(std::string("QUILLON_ASSETS names a missing folder: ") + env);
    }
    fs::path exe = executable;
    if (exe.empty()) {
        std::error_code ec;
        exe = fs::read_symlink("/proc/self/exe", ec);
    }
    if (!exe.empty()) {
        const fs::path dir = exe.parent_path();
        // For /opt/q/bin/game this tries /opt/q/bin/assets, /opt/q/assets, then /opt/assets.
        for (const fs::path& c : {dir / "assets", dir.parent_path() / "assets",
                                  dir.parent_path().parent_path() / "assets"})
            if (isDir(c)) return c;
    }
#ifdef QUILLON_SOURCE_ASSETS
    if (isDir(QUILLON_SOURCE_ASSETS)) return QUILLON_SOURCE_ASSETS;
#endif
    return {};
}

void Resources::setRoot(fs::path root) {
    state().root = std::move(root);
    state().located = true;
}

const fs::path& Resources::root() {
    State& s = state();
    // The flag, not an empty path, records that the search ran, so a failed search is not repeated
    // on every lookup.
    if (!s.located) {
        s.root = locateRoot();
        s.located = true;
    }
    return s.root;
}

std::optional<fs::path> Resources::path(std::string_view name) {
    if (!safeName(name)) return std::nullopt;
    const fs::path& base = root();
    if (base.empty()) return std::nullopt;
    std::error_code ec;
    fs::path p = base / fs::path(name);
    if (fs::is_regular_file(p, ec)) return p;
    // "version" may become version.txt, but "fr.csv" gets no second try.
    if (!fs::path(name).has_extension()) {
        p += ".txt";
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::text(std::string_view name) {
    auto p = path(name);
    if (!p) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file sets failbit on out only, so it yields an empty string; a file that cannot be
    // opened fails in and reads as absent.
    if (!in && !in.eof()) {
        Log::warning("Resource " + p->string() + " could not be read");
        return std::nullopt;
    }
    return out.str();
}

}  // namespace engine
