#pragma once
// Named resources shipped with the game under assets/.
//
// A name is a relative path below the assets root ("version",
// "localization/fr.csv"); a name without extension also matches name.txt.
// Names that leave the root (absolute, "..") read as absent. A missing
// resource is absent, never an error.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    // Finds the assets root: explicit (an option) when given, else
    // $QUILLON_ASSETS, else an assets/ folder next to the executable or one
    // or two levels above it, else the source tree's assets/. Empty when none.
    static std::filesystem::path locateRoot(const std::filesystem::path& explicitRoot = {},
                                            const std::filesystem::path& executable = {});
    static void setRoot(std::filesystem::path root);
    static const std::filesystem::path& root();

    // The file of a resource, if it exists.
    static std::optional<std::filesystem::path> path(std::string_view name);
    static std::optional<std::string> text(std::string_view name);
    static bool exists(std::string_view name) { return path(name).has_value(); }
};

}  // namespace engine
