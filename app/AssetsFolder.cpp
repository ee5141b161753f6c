#include "app/AssetsFolder.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {
bool isDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Inside the tree it was built in, as opposed to installed. An installed
// copy elsewhere must not shadow the sources a developer is editing.
bool inBuildTree(const fs::path& exe) {
    const fs::path tree = fs::weakly_canonical(QUILLON_BUILD_TREE);
    const auto [end, _] = std::mismatch(tree.begin(), tree.end(), exe.begin(), exe.end());
    return end == tree.end();
}
}  // namespace

fs::path locateAssets(const std::string& explicitFolder) {
    // Not argv[0]: started from $PATH it has no folder, and a relative guess
    // would pick up whatever assets/ the current folder has.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const char* env = std::getenv("QUILLON_ASSETS");
    if (!explicitFolder.empty() || (env && *env) || exe.empty())
        return engine::Resources::locateRoot(explicitFolder, exe);
    const bool developing = inBuildTree(exe);
    if (!developing) {
        if (const fs::path p = exe.parent_path().parent_path() / "share" / "quillon"; isDir(p))
            return p;
        if (isDir(QUILLON_DATADIR)) return QUILLON_DATADIR;
    }
    return engine::Resources::locateRoot({}, exe);
}
