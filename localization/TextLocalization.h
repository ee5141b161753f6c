#pragma once
// The process-wide table of interface texts, by key and language.
//
// Tables are comma-separated files (see CSVReader) whose header is "KEY"
// followed by the language names ("Français", "English", "Malagasy"); every
// further record is a key and its text in each language, in header order. The
// table and the selected language live for the whole process and survive
// scene changes. Nothing is selected at start, and Get() answers the key
// itself until a language is: a label shows its key rather than nothing.
//
// Failures are logged, never shown: a rejected file leaves the table as it
// was, and a missing key or column shows the key.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "localization/TextLocalizationFiles.h"

// Told that the language changed; no arguments, no result.
using Localize = std::function<void()>;

class TextLocalization {
public:
    TextLocalization() = delete;

    // Raised by every SelectLanguage, whether or not the language was found.
    static engine::OwnedEvent<TextLocalization> LocalizationChanged;

    // Key → texts in language-column order; a row may be shorter than the
    // header. Keys compare exactly.
    static std::map<std::string, std::vector<std::string>, std::less<>> dictionary;
    // The file list read by the last Init.
    static std::optional<TextLocalizationFiles> localizationAsset;
    // Number of files at the last load; 0 at first.
    static std::int32_t nbLocaFiles;
    // Column of the selected language; -1 when none is selected.
    static std::int32_t currentLanguageIndex;

    // Language names of the first accepted header, in column order; none
    // until a file was accepted. A reload keeps them.
    static const std::optional<std::vector<std::string>>& AvailableLanguages();
    // The selected language's name; none when no language is selected.
    static std::optional<std::string> CurrentLanguage();
    // Every key, in a new list.
    static std::vector<std::string> Keys();

    // Loads the shipped tables, once: a later call reloads only when the
    // number of listed files changed or the table is empty.
    static void Init();
    // Adds one file to the table; false for a missing or rejected file.
    static bool Load(const TextAsset* file);
    // Selects the language of that exact name and tells every subscriber.
    static bool SelectLanguage(std::string_view alanguage);

    // The key's text in the selected language; the key itself when no
    // language is selected or the key or its column is missing. The text may
    // be empty.
    static std::string Get(std::string_view key);
    // Every text of the key in column order; none for an unknown key.
    static std::optional<std::vector<std::string>> GetAll(std::string_view key);
    static bool Exists(std::string_view key);

    // Back to the state at process start (table, languages, selection, file
    // count); subscribers stay. For tests.
    static void Reset();

private:
    static bool LoadCSV(const TextAsset& file);
    static std::optional<std::vector<std::string>> availableLanguages_;
};
