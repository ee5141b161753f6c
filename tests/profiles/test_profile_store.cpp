/*
 * Checks how the profile list survives being stored as one text in the settings, with a semicolon
 * after each name, and how names are lowered for comparison. The loading cases write a raw text,
 * let the store read it, then compare both the names in memory and the text left in the file.
 * Saving is checked the other way round, by writing a list and loading it again. The lower-casing
 * cases need no engine and call the function directly.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "profiles/LowerCase.h"
#include "profiles/PersitanceChecker.h"
#include "tests/startup/EngineFixture.h"

namespace {

using Names = std::vector<std::string>;

class ProfileStore : public EngineFixture {
protected:
    PersitanceChecker& store =
        engine::GameObject::create("Store").addComponent<PersitanceChecker>();

    // What the file holds, as the next run would read it.
    std::optional<std::string> onDisk() {
        // Reads the file again first, so a value that was set but never saved does not count as
        // stored.
        settings().reload();
        if (!settings().hasKey("profils")) return std::nullopt;
        return settings().getString("profils");
    }
};

// One stored text with the names it gives and the file expected afterwards. No value in stored
// means the key is absent, which is a different case from an empty text, though both lead to the
// defaults.
struct LoadCase {
    const char* name;
    std::optional<std::string> stored;
    Names loaded;
    std::optional<std::string> afterLoad;  // the file once loaded
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class Loading : public ProfileStore, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loading, KeepsTheNonEmptyPiecesOrStartsFromTheDefaults) {
    const LoadCase& c = GetParam();
    // Without a stored text the key is left unset, and the save still writes the file.
    if (c.stored) settings().setString("profils", *c.stored);
    settings().save();
    store.Initialize();
    EXPECT_EQ(store.names(), c.loaded);
    EXPECT_EQ(onDisk(), c.afterLoad);
}

const std::string kDefaults = "Joueur 1;Joueur 2;";

// Only a text that yields no name at all is replaced: ";;;" splits into empty pieces, so the
// defaults are loaded and written. "Rija;Soa" yields two names and stays in the file without a
// final separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loading,
    ::testing::Values(
        LoadCase{"NothingStored", std::nullopt, {"Joueur 1", "Joueur 2"}, kDefaults},
        LoadCase{"EmptyText", "", {"Joueur 1", "Joueur 2"}, kDefaults},
        LoadCase{"OnlySeparators", ";;;", {"Joueur 1", "Joueur 2"}, kDefaults},
        // Not rewritten: the empty pieces stay until the next change.
        LoadCase{"EmptyPiecesBetween", ";Rija;;Soa;;", {"Rija", "Soa"}, ";Rija;;Soa;;"},
        LoadCase{"NoTrailingSeparator", "Rija;Soa", {"Rija", "Soa"}, "Rija;Soa"},
        LoadCase{
            "SpacesAndTwinsKept", " Rija ;Soa;Soa;", {" Rija ", "Soa", "Soa"}, " Rija ;Soa;Soa;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving neither merges equal names nor sorts them: the two entries for Rija are written and come
// back in their places.
TEST_F(ProfileStore, SavingWritesEveryNameWithItsSeparatorAndLogsIt) {
    store.profilList = {Profil("Rija"), Profil("Élodie"), Profil("Rija")};
    store.SaveProfil();
    EXPECT_EQ(onDisk(), "Rija;Élodie;Rija;");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "profils : Rija;Élodie;Rija;"));
    store.Initialize();
    EXPECT_EQ(store.names(), (Names{"Rija", "Élodie", "Rija"}));
}

// "Rija;Soa" would come back as two names and an empty name would be dropped on loading. A single
// space is a non-empty piece, so it is accepted.
TEST_F(ProfileStore, ANameTheStoredListCannotGiveBackIsNotStorable) {
    EXPECT_TRUE(PersitanceChecker::isStorableName("Rija"));
    EXPECT_TRUE(PersitanceChecker::isStorableName(" "));
    EXPECT_FALSE(PersitanceChecker::isStorableName(""));
    EXPECT_FALSE(PersitanceChecker::isStorableName("Rija;Soa"));
    EXPECT_FALSE(PersitanceChecker::isStorableName(";"));
}

struct CaseCase {
    const char* in;
    const char* out;
};

void PrintTo(const CaseCase& c, std::ostream* os) {
    *os << '"' << c.in << '"';
}

class LowerCasing : public ::testing::TestWithParam<CaseCase> {};

// Lowering covers accented Latin letters in UTF-8, not just ASCII. The multiplication sign sits
// among the Latin-1 capitals but is no letter, and Greek, Japanese and the dotted and dotless
// Turkish i stay as they are.
TEST_P(LowerCasing, LowersLatinCapitalsAndKeepsEverythingElse) {
    EXPECT_EQ(lowerCased(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LowerCasing,
    ::testing::Values(CaseCase{"Joueur 1", "joueur 1"}, CaseCase{"ÉLODIE", "élodie"},
                      CaseCase{"ÀÇÈÎÑÖØÙÞ", "àçèîñöøùþ"}, CaseCase{"A×B", "a×b"},
                      CaseCase{"ŁĄĆĘŃŚŹŻ", "łąćęńśźż"}, CaseCase{"ĀĒĪŌŪĲŸ", "āēīōūĳÿ"},
                      CaseCase{"İı", "İı"}, CaseCase{"ΣΑ", "ΣΑ"}, CaseCase{"日本", "日本"},
                      // Malformed sequences are copied as they are.
                      CaseCase{"A\xC3", "a\xC3"}, CaseCase{"\xC1\x81Z", "\xC1\x81z"},
                      CaseCase{"\x80\xBF", "\x80\xBF"}));

}  // namespace
