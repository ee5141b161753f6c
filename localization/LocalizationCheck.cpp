/*
 * Checks localization data in two ways: against the process-wide table, for given keys, and on a
 * single file parsed by itself without touching that table. Both ways use one helper to decide
 * which languages lack a text, comparing a row with the language names by position. LocalizedKeys
 * gathers keys from an object tree with repeats left in, and its result can go straight to
 * MissingTexts, which drops them.
 */
#include "localization/LocalizationCheck.h"

#include <set>

#include "engine/core/GameObject.h"
#include "localization/CSVReader.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"

namespace {

// Languages of `columns` (a header's names) whose text in `texts` is missing
// or empty.
std::vector<std::string> emptyLanguages(const std::vector<std::string>& columns,
                                        const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    // Texts pair with languages by index, so a short row counts as empty for its trailing
    // languages: with three columns and two texts, the third language is reported.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (i >= texts.size() || texts[i].empty()) out.push_back(columns[i]);
    return out;
}

}  // namespace

std::vector<MissingText> MissingTexts(const std::vector<std::string>& keys) {
    if (TextLocalization::dictionary.empty()) TextLocalization::Init();
    static const std::vector<std::string> kNone;
    const auto& languages = TextLocalization::AvailableLanguages();
    // Until a header has been accepted there are no columns to compare, so the only keys reported
    // are those absent from the table.
    const std::vector<std::string>& columns = languages ? *languages : kNone;
    std::vector<MissingText> out;
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        if (!seen.insert(key).second) continue;
        std::optional<std::vector<std::string>> texts = TextLocalization::GetAll(key);
        if (!texts) {
            out.push_back({key, true, {}});
            continue;
        }
        std::vector<std::string> empty = emptyLanguages(columns, *texts);
        if (!empty.empty()) out.push_back({key, false, std::move(empty)});
    }
    return out;
}

std::vector<std::string> LocalizedKeys(const engine::GameObject& root) {
    std::vector<std::string> keys;
    for (TextLocalize* t : root.getComponentsInChildren<TextLocalize>(true)) {
        // Same precedence as TextLocalize: a key already taken wins over what the label shows now.
        // The object's own text serves a component whose label is not set yet. A label that is set
        // but empty adds nothing, and the own text is not tried.
        if (!t->key.empty()) {
            keys.push_back(t->key);
        } else if (engine::Text* label = t->label.get()) {
            if (!label->text().empty()) keys.push_back(label->text());
        } else if (auto* own = t->gameObject().getComponent<engine::Text>()) {
            if (!own->text().empty()) keys.push_back(own->text());
        }
    }
    return keys;
}

TableReport InspectTable(const TextAsset& file) {
    TableReport report;
    CSVReader reader(std::vector<uint8_t>(file.text.begin(), file.text.end()));
    if (const std::vector<std::string>* header = reader.ReadCSV()) report.header = *header;
    // The first header field heads the key column and is no language. The empty case is split off
    // because begin() + 1 is not valid on an empty vector.
    const std::vector<std::string> columns =
        report.header.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>(report.header.begin() + 1, report.header.end());
    std::set<std::string> seen;
    while (const std::vector<std::string>* record = reader.ReadCSV()) {
        if (record->empty()) continue;
        const std::string& key = (*record)[0];
        report.keys.push_back(key);
        // A key found three times stands three times in keys and twice in duplicates.
        if (!seen.insert(key).second) report.duplicates.push_back(key);
        const std::vector<std::string> texts(record->begin() + 1, record->end());
        std::vector<std::string> empty = emptyLanguages(columns, texts);
        if (!empty.empty()) report.incomplete.push_back({key, false, std::move(empty)});
        if (texts.size() > columns.size()) report.extraColumns.push_back(key);
    }
    report.endedInQuotes = reader.endedInQuotes();
    return report;
}
