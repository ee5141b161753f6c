/*
 * Tests TextLocalization from loading a table to looking up a text. Load takes the language names
 * and their number from the first accepted header and adds rows under their keys; SelectLanguage
 * picks a column, and Get returns the text there or the key itself. Init loads the listed files
 * and, when called again, reads them anew only if the list has changed in length or the table is
 * empty. The state is static, so a later Load in the same test builds on the earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/TextLocalization.h"
#include "tests/localization/LocFixture.h"

namespace {

using engine::LogLevel;

// Ends in a line feed so that rows can be appended directly.
const std::string kThree = "KEY,Français,English,Malagasy\n";

// Load takes a pointer, so callers keep the result in a named variable and pass its address.
TextAsset table(std::string name, std::string text) {
    return TextAsset{std::move(name), std::move(text)};
}

class TextLocalizationTest : public ::testing::Test, public LocFixture {};

TEST_F(TextLocalizationTest, AKeyReadsAsItselfUntilItsLanguageIsSelected) {
    const TextAsset english = table("en", "KEY,English\nHELLO,Hello\n");
    ASSERT_TRUE(TextLocalization::Load(&english));
    // Loading alone selects no language, so even a known key comes back unchanged.
    EXPECT_EQ(TextLocalization::Get("HELLO"), "HELLO");
    EXPECT_EQ(TextLocalization::CurrentLanguage(), std::nullopt);

    EXPECT_TRUE(TextLocalization::SelectLanguage("English"));
    EXPECT_EQ(TextLocalization::Get("HELLO"), "Hello");
    EXPECT_EQ(TextLocalization::Get("hello"), "hello") << "keys compare exactly";
    EXPECT_EQ(TextLocalization::Get("MISSING"), "MISSING");
    EXPECT_EQ(TextLocalization::CurrentLanguage(), "English");
    EXPECT_TRUE(log.contains(LogLevel::Info, "AL: English"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "LANGUE : English"));
}

TEST_F(TextLocalizationTest, ColumnsFollowTheHeaderAndShortRowsShowTheKey) {
    // The rows differ in shape on purpose: complete, cut short after French, empty in English, and
    // quoted with a comma inside the key.
    const TextAsset t = table("t", kThree +
                                       "BOTH,Oui,Yes,Eny\n"
                                       "FR_ONLY,Seulement\n"
                                       "NO_EN,Non,,Tsia\n"
                                       "\"QUOTED, KEY\",\"a, b\",c,d\n");
    ASSERT_TRUE(TextLocalization::Load(&t));
    ASSERT_TRUE(TextLocalization::AvailableLanguages());
    EXPECT_EQ(*TextLocalization::AvailableLanguages(),
              (std::vector<std::string>{"Français", "English", "Malagasy"}));

    struct Row {
        const char* language;
        const char* key;
        const char* text;
    };
    // A text beyond the end of its row falls back to the key, as with FR_ONLY in English. An empty
    // field that is present, as with NO_EN, is a real text and gives an empty string.
    for (const Row& r :
         {Row{"Malagasy", "BOTH", "Eny"}, Row{"Français", "BOTH", "Oui"},
          Row{"Français", "FR_ONLY", "Seulement"}, Row{"English", "FR_ONLY", "FR_ONLY"},
          Row{"English", "NO_EN", ""}, Row{"Français", "QUOTED, KEY", "a, b"}}) {
        ASSERT_TRUE(TextLocalization::SelectLanguage(r.language));
        EXPECT_EQ(TextLocalization::Get(r.key), r.text) << r.language << " " << r.key;
    }
    // Only the fields the row had are kept; the missing languages are not padded.
    EXPECT_EQ(TextLocalization::GetAll("FR_ONLY"), std::vector<std::string>{"Seulement"});
    EXPECT_EQ(TextLocalization::GetAll("NOPE"), std::nullopt);
    // A key exists through its row, whatever its texts hold.
    EXPECT_TRUE(TextLocalization::Exists("NO_EN"));
    EXPECT_FALSE(TextLocalization::Exists("no_en"));
    EXPECT_EQ(TextLocalization::Keys(),
              (std::vector<std::string>{"BOTH", "FR_ONLY", "NO_EN", "QUOTED, KEY"}));
}

TEST_F(TextLocalizationTest, SelectingAnUnknownLanguageLeavesNoneSelectedAndStillNotifies) {
    int notified = 0;
    auto sub = TextLocalization::LocalizationChanged.subscribe([&] { ++notified; });

    EXPECT_FALSE(TextLocalization::SelectLanguage("English")) << "no table loaded yet";
    EXPECT_EQ(notified, 1);

    const TextAsset t = table("t", kThree + "K,fr,en,mg\n");
    ASSERT_TRUE(TextLocalization::Load(&t));
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    EXPECT_EQ(TextLocalization::Get("K"), "en");
    EXPECT_FALSE(TextLocalization::SelectLanguage("english")) << "names compare exactly";
    // An index of -1 means no language. The failed call drops English instead of keeping it, so
    // Get falls back to the key.
    EXPECT_EQ(TextLocalization::currentLanguageIndex, -1);
    EXPECT_EQ(TextLocalization::Get("K"), "K");
    // One notification per SelectLanguage call, two failed and one successful. Load adds none.
    EXPECT_EQ(notified, 3);
}

struct RejectCase {
    const char* name;
    std::string text;
    const char* warning;  // nullptr: rejected without a word
};

// Prints the case name in failure messages instead of the bytes of the struct.
void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface because TextLocalizationTest already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class RejectedHeader : public TextLocalizationTest,
                       public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedHeader, LeavesTheTableAsItWas) {
    // A good table goes in first, so the test can show that a rejected one neither adds its rows
    // nor clears what was there.
    const TextAsset good = table("good", kThree + "K,fr,en,mg\n");
    ASSERT_TRUE(TextLocalization::Load(&good));
    // Drops what the good table logged, so the checks below see only the second Load.
    log.clear();

    const TextAsset bad = table("bad", GetParam().text);
    EXPECT_FALSE(TextLocalization::Load(&bad));
    EXPECT_EQ(TextLocalization::Keys(), std::vector<std::string>{"K"});
    if (GetParam().warning) {
        EXPECT_EQ(countLogged(log, LogLevel::Warning, GetParam().warning), 1);
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

// A header without a language column is refused silently. "KEY," belongs here because a trailing
// comma opens no field, and the semicolon header because it reads as one single field; that it is
// not 'KEY' draws no warning. With languages present, the first field must equal 'KEY' exactly, so
// a small letter or a leading space is refused with a warning that quotes the value found.
INSTANTIATE_TEST_SUITE_P(
    Loader, RejectedHeader,
    ::testing::Values(
        RejectCase{"Empty", "", nullptr}, RejectCase{"OnlyLineEnds", "\r\n\n", nullptr},
        RejectCase{"NoLanguage", "KEY\nX,x\n", nullptr},
        RejectCase{"NoLanguageAfterTrailingComma", "KEY,\nX,x\n", nullptr},
        RejectCase{"SemicolonsAreNoSeparator", "KEY;Fr;En\nX;x;y\n", nullptr},
        RejectCase{"LowerCaseKey", "key,Français,English,Malagasy\nX,a,b,c\n",
                   "Invalid localization CSV file. The first value is expected to be 'KEY', "
                   "followed by language columns.\nInstead found 'key'"},
        RejectCase{"SpacedKey", " KEY,Français,English,Malagasy\nX,a,b,c\n",
                   "Invalid localization CSV file. The first value is expected to be 'KEY', "
                   "followed by language columns.\nInstead found ' KEY'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLocalizationTest, AMissingFileIsRefused) {
    // Null stands for a file that was not found; Load has to return false and leave the languages
    // unset.
    EXPECT_FALSE(TextLocalization::Load(nullptr));
    EXPECT_FALSE(TextLocalization::AvailableLanguages());
}

TEST_F(TextLocalizationTest, LaterFilesNeedTheSameNumberOfLanguagesNotTheSameNames) {
    const TextAsset first = table("first", kThree + "A,a-fr,a-en,a-mg\n");
    const TextAsset fewer = table("fewer", "KEY,Français,English\nB,b-fr,b-en\n");
    const TextAsset renamed = table("renamed", "KEY,Fr,En,Mg\nC,c-fr,c-en,c-mg\n");
    ASSERT_TRUE(TextLocalization::Load(&first));

    // Two languages against the three set by the first table, so the whole file is refused.
    EXPECT_FALSE(TextLocalization::Load(&fewer));
    EXPECT_EQ(countLogged(log, LogLevel::Error,
                          "Localization file fewer does not have the correct amount of "
                          "languages, expected 3 but got 2"),
              1);
    EXPECT_FALSE(TextLocalization::Exists("B")) << "nothing of a rejected file is added";

    EXPECT_TRUE(TextLocalization::Load(&renamed));
    EXPECT_EQ(TextLocalization::AvailableLanguages()->front(), "Français");
    ASSERT_TRUE(TextLocalization::SelectLanguage("Malagasy"));
    // Columns count by position: Malagasy is the third language of the first header, so it reads
    // the third text of this row although its own header says Mg.
    EXPECT_EQ(TextLocalization::Get("C"), "c-mg") << "taken in the first file's meaning";
    // The names in a later header are not added as aliases.
    EXPECT_FALSE(TextLocalization::SelectLanguage("Mg"));
}

TEST_F(TextLocalizationTest, ADuplicateKeyKeepsItsFirstTextAndIsLoggedEachTime) {
    // K repeats once within this file and once more in the next, so both kinds of duplicate are
    // covered.
    const TextAsset one = table("one", kThree + "K,first,first,first\nK,second,second,second\n");
    const TextAsset two = table("two", kThree + "K,third,third,third\nL,l,l,l\n");
    ASSERT_TRUE(TextLocalization::Load(&one));
    // Duplicates do not make a file fail: its other rows, such as L, are still added.
    ASSERT_TRUE(TextLocalization::Load(&two));
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    EXPECT_EQ(TextLocalization::Get("K"), "first");
    EXPECT_EQ(TextLocalization::Get("L"), "l");
    // The message names the file being loaded when the repeat turns up, not the one holding the
    // text that was kept. That makes one line for each file here.
    EXPECT_EQ(
        countLogged(log, LogLevel::Error,
                    "Unable to add 'K' to the Localization dictionary. Found the double in one"),
        1);
    EXPECT_EQ(
        countLogged(log, LogLevel::Error,
                    "Unable to add 'K' to the Localization dictionary. Found the double in two"),
        1);
}

TEST_F(TextLocalizationTest, AnUnclosedQuoteIsReportedAndTheFileStillLoads) {
    const TextAsset t = table("open", kThree + "A,a,a,a\nB,\"never closed,b,b\nC,c,c,c\n");
    EXPECT_TRUE(TextLocalization::Load(&t));
    EXPECT_TRUE(TextLocalization::Exists("A"));
    // The open quote on B's row takes in everything to the end of the text, C's row included, so
    // both are lost while A, read before it, stays.
    EXPECT_FALSE(TextLocalization::Exists("C"));
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "Localization file open ends inside a quoted field: its last record "
                             "is lost"));
}

TEST_F(TextLocalizationTest, InitLoadsTheListedFilesOnceUntilTheListChanges) {
    // gone.csv is listed but must not be found; its empty text here marks that case.
    writeTables({{"localization/a.csv", kThree + "A,a1,a1,a1\n"},
                 {"localization/gone.csv", ""},
                 {"localization/b.csv", kThree + "B,b1,b1,b1\n"}});
    TextLocalization::Init();
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "Localization file localization/gone.csv is listed in "
                             "localization/Localization but missing"));
    EXPECT_EQ(TextLocalization::nbLocaFiles, 3) << "missing entries count as listed";
    EXPECT_EQ(TextLocalization::Keys(), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));

    // Same number of files: the table stays as loaded.
    writeAsset("localization/a.csv", kThree + "A,a2,a2,a2\n");
    // The list still has three entries and the table is not empty, so the changed text of A is not
    // picked up.
    TextLocalization::Init();
    EXPECT_EQ(TextLocalization::Get("A"), "a1");

    // One more file: everything is read again.
    writeTables({{"localization/a.csv", kThree + "A,a2,a2,a2\n"},
                 {"localization/b.csv", kThree + "B,b1,b1,b1\n"},
                 {"localization/c.csv", kThree + "C,c1,c1,c1\n"},
                 {"localization/d.csv", kThree + "D,d1,d1,d1\n"}});
    // Four entries against the three remembered. The missing file was counted too, so a, b and c
    // alone would have matched the old number and left the table as it was.
    TextLocalization::Init();
    EXPECT_EQ(TextLocalization::nbLocaFiles, 4);
    // The new text shows that the old table was replaced; adding to it would have kept "a1" under
    // the duplicate rule.
    EXPECT_EQ(TextLocalization::Get("A"), "a2");
    EXPECT_EQ(TextLocalization::Keys(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(TextLocalization::CurrentLanguage(), "English") << "the selection survives";
}

// No list is written here, so Init has nothing to load; it must log the error without emptying the
// table first.
TEST_F(TextLocalizationTest, InitWithoutAFileListKeepsTheTable) {
    const TextAsset t = table("t", kThree + "K,fr,en,mg\n");
    ASSERT_TRUE(TextLocalization::Load(&t));
    TextLocalization::Init();
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "Localization file list localization/Localization not found"));
    EXPECT_EQ(TextLocalization::Keys(), std::vector<std::string>{"K"});
}

TEST_F(TextLocalizationTest, InitReloadsAnEmptyTableAndKeepsTheLanguageNames) {
    writeTables({{"localization/a.csv", kThree + "A,a,a,a\n"}});
    TextLocalization::Init();
    ASSERT_EQ(TextLocalization::Keys().size(), 1u);
    // The list keeps its length of one, so only the empty dictionary can make the next Init read
    // the file again.
    TextLocalization::dictionary.clear();
    // Three languages as before, which the count check needs, but under other names to show which
    // set is kept.
    writeTables({{"localization/a.csv", "KEY,One,Two,Three\nA,x,y,z\n"}});
    TextLocalization::Init();
    EXPECT_EQ(TextLocalization::Keys(), std::vector<std::string>{"A"});
    EXPECT_EQ(TextLocalization::AvailableLanguages()->front(), "Français")
        << "a reload does not forget the names";
}

}  // namespace
