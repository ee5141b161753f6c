/*
 * Reads text resources into memory, either one by name or all those named in a list resource. The
 * list loader cleans each line, loads the name through TextAsset::load and keeps the result in
 * list order.
 */
#include "localization/TextLocalizationFiles.h"

#include <filesystem>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

std::optional<TextAsset> TextAsset::load(std::string_view resourceName) {
    std::optional<std::string> text = engine::Resources::text(resourceName);
    if (!text) return std::nullopt;
    // Only the folder and the last extension are dropped: "tables/menu.v2.csv" gives "menu.v2".
    return TextAsset{std::filesystem::path(resourceName).stem().string(), std::move(*text)};
}

std::optional<TextLocalizationFiles> TextLocalizationFiles::load(std::string_view listName) {
    std::optional<std::string> list = engine::Resources::text(listName);
    if (!list) return std::nullopt;
    TextLocalizationFiles out;
    std::istringstream in(*list);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the '\r' of a Windows line end in place, and it would become part of the
        // resource name. A line of blanks ends up empty here and is skipped below.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const std::string name = line.substr(first);
        std::optional<TextAsset> file = TextAsset::load(name);
        if (!file)
            engine::Log::warning("Localization file " + name + " is listed in " +
                                 std::string(listName) + " but missing");
        // A missing file still takes its place, so the size of files is the number of names
        // listed, which TextLocalization::Init compares between loads.
        out.files.push_back(std::move(file));
    }
    return out;
}
