#pragma once
// Checks of the localization tables, for tests and tools: that a table is
// complete, and that every key a scene uses has a text in every language.
#include <string>
#include <vector>

#include "localization/TextLocalizationFiles.h"

namespace engine {
class GameObject;
}

// A key without a usable text: absent from the table (no languages listed),
// or missing or empty in the languages listed.
struct MissingText {
    std::string key;
    bool absent = false;
    std::vector<std::string> languages;

    bool operator==(const MissingText&) const = default;
};

// The keys among `keys` that the process-wide table lacks or leaves empty in
// some language, in the order given (each key once). Loads the shipped tables
// first when the table is empty.
std::vector<MissingText> MissingTexts(const std::vector<std::string>& keys);

// The keys of every TextLocalize under root (root included, inactive objects
// too): its key, or its label's text when the key is not set yet.
std::vector<std::string> LocalizedKeys(const engine::GameObject& root);

// One table file read on its own, record by record.
struct TableReport {
    std::vector<std::string> header;        // the first record as read
    std::vector<std::string> keys;          // in file order, duplicates included
    std::vector<std::string> duplicates;    // each repeated key once per repeat
    std::vector<MissingText> incomplete;    // records with a missing or empty text
    std::vector<std::string> extraColumns;  // keys of records with more texts than languages
    bool endedInQuotes = false;             // an unclosed quote ran to the end
};
TableReport InspectTable(const TextAsset& file);
