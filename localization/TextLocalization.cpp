/*
 * Keeps the interface texts in static data and answers look-ups by key and selected column. Init
 * walks the file list and hands each present file to LoadCSV; the first accepted header fixes the
 * column order that the rows and the selected index refer to. SelectLanguage turns a name into
 * such an index, so a table has to be loaded before a language can be found. Get hides a missing
 * text behind the key, while GetAll and Exists tell whether the key is known.
 */
#include "localization/TextLocalization.h"

#include "engine/core/Log.h"
#include "localization/CSVReader.h"

engine::OwnedEvent<TextLocalization> TextLocalization::LocalizationChanged;
std::map<std::string, std::vector<std::string>, std::less<>> TextLocalization::dictionary;
std::optional<TextLocalizationFiles> TextLocalization::localizationAsset;
std::int32_t TextLocalization::nbLocaFiles = 0;
std::int32_t TextLocalization::currentLanguageIndex = -1;
std::optional<std::vector<std::string>> TextLocalization::availableLanguages_;

const std::optional<std::vector<std::string>>& TextLocalization::AvailableLanguages() {
    return availableLanguages_;
}

std::optional<std::string> TextLocalization::CurrentLanguage() {
    // The negative test comes first: -1 cast to size_t would be a huge index. The size test covers
    // an index left over from a different set of languages.
    if (currentLanguageIndex < 0 || !availableLanguages_ ||
        static_cast<std::size_t>(currentLanguageIndex) >= availableLanguages_->size())
        return std::nullopt;
    return (*availableLanguages_)[static_cast<std::size_t>(currentLanguageIndex)];
}

std::vector<std::string> TextLocalization::Keys() {
    std::vector<std::string> keys;
    keys.reserve(dictionary.size());
    for (const auto& [key, texts] : dictionary) keys.push_back(key);
    return keys;
}

void TextLocalization::Init() {
    localizationAsset = TextLocalizationFiles::load();
    if (!localizationAsset) {
        engine::Log::error(std::string("Localization file list ") +
                           TextLocalizationFiles::kResourceName + " not found");
        return;
    }
    const auto count = static_cast<std::int32_t>(localizationAsset->files.size());
    // Only the number of list entries is compared, and a listed file that is missing counts as
    // one. With three entries loaded, another call that finds three stops here and keeps the rows.
    if (count == nbLocaFiles && !dictionary.empty()) return;
    // The rows go but the language names stay, so the reloaded files are checked against the
    // earlier column count and currentLanguageIndex keeps pointing at the same column.
    dictionary.clear();
    for (const std::optional<TextAsset>& file : localizationAsset->files)
        if (file) Load(&*file);
    nbLocaFiles = count;
}

bool TextLocalization::Load(const TextAsset* file) {
    return file && LoadCSV(*file);
}

bool TextLocalization::LoadCSV(const TextAsset& file) {
    CSVReader reader(std::vector<uint8_t>(file.text.begin(), file.text.end()));
    const std::vector<std::string>* header = reader.ReadCSV();
    // A usable header has the key column and at least one language.
    if (!header || header->size() < 2) return false;
    if ((*header)[0] != "KEY") {
        engine::Log::warning(
            "Invalid localization CSV file. The first value is expected to be 'KEY', followed by "
            "language columns.\nInstead found '" +
            (*header)[0] + "'");
        return false;
    }
    const std::size_t columns = header->size() - 1;
    // Later files must match the first in number of columns, and they are rejected before any of
    // their rows is added. The names are not compared: a text belongs to the language at its
    // position in the first accepted header.
    if (!availableLanguages_) {
        availableLanguages_.emplace(header->begin() + 1, header->end());
    } else if (columns != availableLanguages_->size()) {
        engine::Log::error("Localization file " + file.name +
                           " does not have the correct amount of languages, expected " +
                           std::to_string(availableLanguages_->size()) + " but got " +
                           std::to_string(columns));
        return false;
    }
    while (const std::vector<std::string>* record = reader.ReadCSV()) {
        if (record->empty()) continue;
        const std::string& key = (*record)[0];
        std::vector<std::string> texts(record->begin() + 1, record->end());
        // try_emplace leaves an existing row alone, so the first definition of a key stays and the
        // later one is only logged. The row is stored with the length it has in the file, which is
        // why Get checks the column.
        if (!dictionary.try_emplace(key, std::move(texts)).second)
            engine::Log::error("Unable to add '" + key +
                               "' to the Localization dictionary. Found the double in " +
                               file.name);
    }
    // An unclosed quote swallows every record after it; say so rather than
    // leave the labels showing keys with nothing in the log.
    if (reader.endedInQuotes())
        engine::Log::warning("Localization file " + file.name +
                             " ends inside a quoted field: its last record is lost");
    return true;
}

bool TextLocalization::SelectLanguage(std::string_view alanguage) {
    engine::Log::info("AL: " + std::string(alanguage));
    // Cleared before the search, so an unknown name ends with no language selected instead of
    // keeping the previous one.
    currentLanguageIndex = -1;
    if (availableLanguages_) {
        for (std::size_t i = 0; i < availableLanguages_->size(); ++i) {
            if ((*availableLanguages_)[i] == alanguage) {
                engine::Log::info("LANGUE : " + (*availableLanguages_)[i]);
                currentLanguageIndex = static_cast<std::int32_t>(i);
                break;
            }
        }
    }
    // Raised only once the index is settled, because subscribers such as TextLocalize call Get
    // from their handler.
    LocalizationChanged();
    return currentLanguageIndex >= 0;
}

std::string TextLocalization::Get(std::string_view key) {
    if (currentLanguageIndex < 0) return std::string(key);
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::string(key);
    const auto column = static_cast<std::size_t>(currentLanguageIndex);
    // With column 2 selected, a row holding two texts has nothing at that index and the key is
    // shown. A text that is present but empty is returned empty.
    if (column >= it->second.size()) return std::string(key);
    return it->second[column];
}

std::optional<std::vector<std::string>> TextLocalization::GetAll(std::string_view key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::nullopt;
    return it->second;
}

bool TextLocalization::Exists(std::string_view key) {
    return dictionary.find(key) != dictionary.end();
}

void TextLocalization::Reset() {
    dictionary.clear();
    localizationAsset.reset();
    nbLocaFiles = 0;
    currentLanguageIndex = -1;
    // With the names gone, the next accepted file is free to define a new set of columns.
    availableLanguages_.reset();
}
