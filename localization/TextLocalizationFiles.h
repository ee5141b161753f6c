#pragma once
// The localization tables shipped with the game, as the loader sees them.
//
// The list is a text resource with one resource name per line (blank lines
// and lines starting with '#' are ignored); each name is a table under
// assets/. The list's order is the load order: the first definition of a key
// wins, so a later file cannot change an earlier one's texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One text file: its name (the file name without folder and extension, as in
// log lines) and its bytes.
struct TextAsset {
    std::string name;
    std::string text;

    // The resource of that name, if it exists.
    static std::optional<TextAsset> load(std::string_view resourceName);
};

struct TextLocalizationFiles {
    // The list's resource name.
    static constexpr const char* kResourceName = "localization/Localization";

    // In list order; a listed file that does not exist is an empty entry.
    std::vector<std::optional<TextAsset>> files;

    // The list and its files; none when the list itself is missing. A listed
    // file that is missing is logged as a warning.
    static std::optional<TextLocalizationFiles> load(std::string_view listName = kResourceName);
};
