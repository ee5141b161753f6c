/*
 * Checks the localization tables in the asset folder, then the functions that do such checking.
 * ShippedTables loads the listed files and tests them for completeness, duplicate keys, key
 * spelling and typography, partly through InspectTable and partly by reading the records again
 * with CSVReader. CheckFunctions feeds small faulty tables to InspectTable and MissingTexts, and a
 * built scene to LocalizedKeys. TextLocalization keeps its table in static state, so ShippedTables
 * resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"
#include "localization/CSVReader.h"
#include "localization/LocalizationCheck.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalizationFiles.h"
#include "localization/TextLocalize.h"
#include "tests/localization/LocFixture.h"

namespace {

using engine::LogLevel;

// The position in this list is also the column number in a record: 0 is the key, 1 to 3 are the
// languages that texts() takes.
const std::vector<std::string> kHeader = {"KEY", "Français", "English", "Malagasy"};
// Two bytes in UTF-8, against three for the narrow one below, so both are compared as strings
// rather than as single chars.
const std::string kNoBreak = "\u00A0";
const std::string kNarrowNoBreak = "\u202F";

// The tables the game ships, read from the source tree's assets.
class ShippedTables : public ::testing::Test {
protected:
    // The root has to be set before load(), which reads the list and its files. A missing list
    // leaves the optional empty; the first test asserts on it, as ASSERT macros cannot be used in
    // a constructor.
    ShippedTables() {
        engine::Resources::setRoot(QUILLON_TEST_ASSETS);
        TextLocalization::Reset();
        list = TextLocalizationFiles::load();
    }
    ~ShippedTables() override { TextLocalization::Reset(); }

    // Every text of every table, by language column (1 French, 2 English,
    // 3 Malagasy), with the key it belongs to.
    std::vector<std::pair<std::string, std::string>> texts(std::size_t column) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& file : list->files) {
            if (!file) continue;
            CSVReader reader(std::vector<uint8_t>(file->text.begin(), file->text.end()));
            // Drops the header record, so that column names are not checked as texts.
            reader.ReadCSV();
            // Key and text are copied into the result because the next ReadCSV reuses the list.
            // Rows too short for the column are skipped; the completeness test reports those.
            while (const auto* r = reader.ReadCSV())
                if (r->size() > column) out.emplace_back((*r)[0], (*r)[column]);
        }
        return out;
    }

    std::optional<TextLocalizationFiles> list;
};

TEST_F(ShippedTables, AreCompleteInEveryLanguageWithoutDuplicates) {
    ASSERT_TRUE(list);
    ASSERT_GE(list->files.size(), 1u);
    // Remembers the first file each key was seen in, to find keys repeated across files.
    std::map<std::string, std::string> fileOfKey;
    for (std::size_t i = 0; i < list->files.size(); ++i) {
        ASSERT_TRUE(list->files[i]) << "listed file " << i << " is missing";
        const TextAsset& file = *list->files[i];
        const TableReport report = InspectTable(file);
        EXPECT_EQ(report.header, kHeader) << file.name;
        EXPECT_FALSE(report.endedInQuotes) << file.name;
        EXPECT_EQ(report.duplicates, std::vector<std::string>{}) << file.name;
        EXPECT_EQ(report.extraColumns, std::vector<std::string>{}) << file.name;
        // ADD_FAILURE does not stop the test, so one run names every incomplete key with its
        // languages.
        for (const MissingText& m : report.incomplete) {
            std::string langs;
            for (const auto& l : m.languages) langs += " " + l;
            ADD_FAILURE() << file.name << ": " << m.key << " has no text in" << langs;
        }
        EXPECT_FALSE(report.keys.empty()) << file.name;
        for (const std::string& key : report.keys) {
            EXPECT_FALSE(key.empty()) << file.name;
            // emplace leaves an existing entry alone, so `it` then names the earlier file. A
            // repeat within the same file is passed over here, since report.duplicates has already
            // covered it.
            auto [it, added] = fileOfKey.emplace(key, file.name);
            if (!added && it->second != file.name)
                ADD_FAILURE() << key << " is in " << it->second << " and " << file.name;
        }
    }
}

TEST_F(ShippedTables, LoadWithoutAComplaintAndHoldTheKeysTheCodeLooksUp) {
    // Has to exist before Init() to catch what loading logs; any line above Info level fails the
    // test.
    engine::LogCapture log;
    TextLocalization::Init();
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    EXPECT_EQ(*TextLocalization::AvailableLanguages(),
              (std::vector<std::string>{"Français", "English", "Malagasy"}));
    EXPECT_EQ(MissingTexts({"Connex", "disconnex", "leave", "join"}), std::vector<MissingText>{});
    ASSERT_TRUE(TextLocalization::SelectLanguage("Malagasy"));
    EXPECT_EQ(TextLocalization::Get("MENU_OPTIONS"), "Safidy");
    EXPECT_EQ(TextLocalization::Get("MENU_RULES"), "Fitsipika");
}

TEST_F(ShippedTables, KeysAreUpperSnakeCaseOrTheOnesTheCodeUses) {
    // Exempt from the naming rule because the code looks them up in this spelling.
    const std::set<std::string> codeKeys = {"Connex", "disconnex", "leave", "join"};
    for (const auto& [key, text] : texts(1)) {
        if (codeKeys.count(key)) continue;
        // The first character must be a letter, the rest may also be digits or underscores: MENU_2
        // passes, 2_MENU and Menu do not.
        bool ok = !key.empty() && key.front() >= 'A' && key.front() <= 'Z';
        for (char c : key)
            ok = ok && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        EXPECT_TRUE(ok) << key;
    }
}

TEST_F(ShippedTables, FrenchTextsFollowFrenchTypography) {
    for (const auto& [key, text] : texts(1)) {
        EXPECT_EQ(text.find('\''), std::string::npos) << key << ": use the apostrophe \u2019";
        EXPECT_EQ(text.find("..."), std::string::npos) << key << ": use \u2026";
        // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80
        // or above and cannot match these ASCII marks.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '?' && c != '!' && c != ';' && c != ':') continue;
            const std::string before = text.substr(0, i);
            // A colon takes the full-width no-break space, the other three marks the narrow one.
            const std::string& space = c == ':' ? kNoBreak : kNarrowNoBreak;
            const bool spaced =
                before.size() >= space.size() &&
                before.compare(before.size() - space.size(), space.size(), space) == 0;
            EXPECT_TRUE(spaced) << key << ": no-break space before '" << c << "' in " << text;
        }
        // The opening guillemet takes two bytes, so the space must start at at + 2. At the end of
        // the text the comparison meets an empty string and the check fails without throwing.
        for (std::size_t at = text.find("\u00AB"); at != std::string::npos;
             at = text.find("\u00AB", at + 1))
            EXPECT_EQ(text.compare(at + 2, kNoBreak.size(), kNoBreak), 0) << key;
        // The mirror case: the space fills the two bytes before the closing guillemet, and at >= 2
        // keeps the subtraction from wrapping.
        for (std::size_t at = text.find("\u00BB"); at != std::string::npos;
             at = text.find("\u00BB", at + 1))
            EXPECT_TRUE(at >= 2 && text.compare(at - 2, kNoBreak.size(), kNoBreak) == 0) << key;
    }
}

TEST_F(ShippedTables, TextsAreCleanInEveryLanguage) {
    for (std::size_t column = 1; column <= 3; ++column) {
        for (const auto& [key, text] : texts(column)) {
            const std::string where = key + " (" + kHeader[column] + ")";
            EXPECT_NE(text.front(), ' ') << where;
            EXPECT_NE(text.back(), ' ') << where;
            EXPECT_EQ(text.find("  "), std::string::npos) << where;
            EXPECT_EQ(text.find('<'), std::string::npos) << where << ": read as markup";
            // The reader puts U+FFFD in place of bytes it cannot decode, so finding it here points
            // to a badly encoded file.
            EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << where << ": not UTF-8";
            // French has its own spacing rules, tested above.
            if (column == 1) continue;
            for (const char* p : {" ?", " !", " ;", " :", " ,", " ."})
                EXPECT_EQ(text.find(p), std::string::npos)
                    << where << ": space before '" << p[1] << "'";
        }
    }
}

// ---- the check functions on tables of our own ------------------------------

class CheckFunctions : public ::testing::Test, public LocFixture {};

TEST_F(CheckFunctions, MissingTextsReportsAbsentAndEmptyTextsOncePerKey) {
    const TextAsset t{"t",
                      "KEY,Français,English,Malagasy\n"
                      "FULL,a,b,c\n"
                      "NO_MG,a,b\n"
                      "EMPTY_FR,,b,c\n"
                      "ONLY_KEY\n"};
    ASSERT_TRUE(TextLocalization::Load(&t));
    // Results follow the order asked. ABSENT is asked twice but listed once, and "full" counts as
    // absent because keys compare exactly. The flag is true for an unknown key, which then names
    // no languages; a short row such as NO_MG lists the columns it lacks.
    const std::vector<MissingText> missing =
        MissingTexts({"FULL", "NO_MG", "ABSENT", "EMPTY_FR", "ONLY_KEY", "ABSENT", "full"});
    EXPECT_EQ(missing, (std::vector<MissingText>{
                           {"NO_MG", false, {"Malagasy"}},
                           {"ABSENT", true, {}},
                           {"EMPTY_FR", false, {"Français"}},
                           {"ONLY_KEY", false, {"Français", "English", "Malagasy"}},
                           {"full", true, {}},
                       }));
    EXPECT_EQ(MissingTexts({"FULL"}), std::vector<MissingText>{});
}

TEST_F(CheckFunctions, MissingTextsLoadsTheListedTablesWhenNothingIsLoaded) {
    writeTables({{"localization/t.csv", "KEY,Français,English,Malagasy\nA,a,a,a\n"}});
    // Nothing was loaded beforehand, so A going unreported shows that the call read the listed
    // table itself.
    EXPECT_EQ(MissingTexts({"A", "B"}), (std::vector<MissingText>{{"B", true, {}}}));
}

TEST_F(CheckFunctions, InspectTableFindsEveryFault) {
    const TableReport r = InspectTable(TextAsset{"bad",
                                                 "KEY,Français,English,Malagasy\n"
                                                 "A,a,a,a\n"
                                                 "B,b,,b\n"
                                                 "A,again,again,again\n"
                                                 "C,c,c,c,extra\n"
                                                 "D,d\n"
                                                 "A,third,third,third\n"
                                                 "E,\"unclosed,e,e\n"});
    EXPECT_EQ(r.header, kHeader);
    // Repeated keys stay in this list, and so does C despite its extra field. E is absent: its
    // open quote swallows the rest of the text and the record is lost, which only endedInQuotes
    // reveals.
    EXPECT_EQ(r.keys, (std::vector<std::string>{"A", "B", "A", "C", "D", "A"}));
    // One entry for each repeat after the first, so three rows for A give two.
    EXPECT_EQ(r.duplicates, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(r.extraColumns, std::vector<std::string>{"C"});
    EXPECT_EQ(r.incomplete, (std::vector<MissingText>{{"B", false, {"English"}},
                                                      {"D", false, {"English", "Malagasy"}}}));
    EXPECT_TRUE(r.endedInQuotes);
}

TEST_F(CheckFunctions, LocalizedKeysCollectsEveryLabelOfASceneHiddenOrNot) {
    engine::Engine eng;
    engine::GameObject& root = engine::GameObject::create("Root");
    // Builds an object with both a Text and a TextLocalize. With an empty key the text itself is
    // expected to serve as the key.
    auto labelled = [&](const char* name, const char* text, const char* key,
                        engine::GameObject* parent) -> engine::GameObject& {
        engine::GameObject& o = engine::GameObject::create(name, parent);
        o.addComponent<engine::Text>().setText(text);
        o.addComponent<TextLocalize>().key = key;
        return o;
    };
    engine::GameObject& page = engine::GameObject::create("Page", &root);
    // Labels below an inactive page must still be collected, or texts on hidden screens would go
    // unchecked.
    page.setActive(false);
    labelled("Title", "TITLE", "", &root);
    labelled("Hidden", "HIDDEN", "", &page);
    labelled("Keyed", "shown text", "KEYED", &page);
    // Neither key nor text, so it must add nothing to the result.
    labelled("Blank", "", "", &root);
    engine::GameObject::create("Plain", &root).addComponent<engine::Text>().setText("NOT_LOCALIZED");
    // Page was created before Title, so its two labels come first. "Plain" has no TextLocalize and
    // is left out.
    EXPECT_EQ(LocalizedKeys(root), (std::vector<std::string>{"HIDDEN", "KEYED", "TITLE"}))
        << "depth first, in child order";
}

}  // namespace
