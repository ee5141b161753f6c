/*
 * Drives the set-up screen that comes before a game: theme, names, pawns and first player, with a
 * separate test at the end for the decorative characters. A test writes stored keys such as
 * "miniName" or "nameJ1", calls open(), acts through clicks or direct calls, and then compares the
 * labels and sprites shown, the keys and the log. settings() gives the values in memory and
 * saved() those written out, so the two can differ within one test. A pick takes effect in the
 * context set up before it: the slot being chosen, and for themes an open dialog. What the game
 * receives is read back from the stored keys and from GameDescriptor.
 */
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "setup/CharacterManager.h"
#include "tests/setup/SetupScreen.h"

namespace {

using engine::GameObject;
using engine::LogLevel;

// ---- The summary: theme, previews, names ---------------------------------

TEST_F(SetupScreen, FirstRunStoresTheDefaultThemeAndShowsItsFirstTwoPawns) {
    // Nothing is stored before this call, so the theme found below was written by opening the
    // screen. The pawns shown are the theme's first two, one for each slot.
    open();
    EXPECT_EQ(saved("miniName"), "SIMPLEWOOD");
    EXPECT_EQ(miniature->sprite, "SIMPLEWOOD");
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_maple");
    EXPECT_EQ(preview2->sprite, "simplewood_pawn_ebony");
    EXPECT_EQ(name1->text(), "");
    EXPECT_EQ(name2->text(), "");
}

// Every key is written before open(), so the screen has to pick the values up while it opens. The
// pawns are not the theme's first two, which rules out a pass through the defaults.
TEST_F(SetupScreen, TheStoredNamesAndPawnsShowWhenTheScreenOpens) {
    settings().setString("miniName", "SWEETCANDY");
    settings().setString("nameJ1", "Rija");
    settings().setString("nameJ2", "Mixed(AI)");
    settings().setString("PawnJoueur1", "sweetcandy_pawn_lemon");
    settings().setString("PawnJoueur2", "sweetcandy_pawn_mint");
    open();
    EXPECT_EQ(name1->text(), "Rija");
    EXPECT_EQ(name2->text(), "Mixed(AI)");
    EXPECT_EQ(miniature->sprite, "SWEETCANDY");
    EXPECT_EQ(preview1->sprite, "sweetcandy_pawn_lemon");
    EXPECT_EQ(preview2->sprite, "sweetcandy_pawn_mint");
}

// One stored theme name and what it leads to. For "JUNGLE" the screen shows SIMPLEWOOD with maple
// and ebony, while the stored text stays "JUNGLE".
struct ThemeCase {
    const char* stored;
    const char* shown;
    const char* first;
    const char* second;
    const char* kept;  // "miniName" afterwards
};

// Googletest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as the struct. It makes a failing case show its stored name instead of raw bytes.
void PrintTo(const ThemeCase& c, std::ostream* os) {
    *os << '"' << c.stored << '"';
}

// Joins the fixture with googletest's parameter interface, so that a TEST_P can use the screen's
// helpers and GetParam() together.
class Themes : public SetupScreen, public ::testing::WithParamInterface<ThemeCase> {};

// Follows one stored name through the summary, the stored key and the pawn list. An unknown name
// changes what is shown, not what is stored; an empty one is replaced by the default.
TEST_P(Themes, AnUnknownThemeShowsAsSimpleWoodAndIsKept) {
    const ThemeCase& c = GetParam();
    settings().setString("miniName", c.stored);
    open();
    EXPECT_EQ(miniature->sprite, c.shown);
    EXPECT_EQ(preview1->sprite, c.first);
    EXPECT_EQ(preview2->sprite, c.second);
    EXPECT_EQ(settings().getString("miniName"), c.kept);
    // The pawn list offers the shown theme's pawns, in its order.
    openPawns(1);
    // A Pion made on the stack serves as the reference table here, independent of the one attached
    // to the pawn list.
    const Pion sets;
    const std::vector<std::string>* set = sets.forTheme(c.shown);
    // forTheme() answers with a pointer, so a theme without a set has to end the test here, before
    // the loop reads through it.
    ASSERT_NE(set, nullptr);
    // The loop runs over the buttons, so the theme's set must hold at least as many pawns as the
    // list has buttons.
    for (std::size_t i = 0; i < pawnButtons.size(); ++i)
        EXPECT_EQ(pawnButtons[i]->sender->sprite, (*set)[i]);
}

// Three known themes, then three names that lead to SIMPLEWOOD. The match is exact: "oldpaper" in
// small letters is not OLDPAPER, so it is shown as SIMPLEWOOD and kept as it was stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, Themes,
    ::testing::Values(ThemeCase{"MICROCOSMOS", "MICROCOSMOS", "microcosmos_pawn_pebble",
                                "microcosmos_pawn_ladybird", "MICROCOSMOS"},
                      ThemeCase{"OLDPAPER", "OLDPAPER", "oldpaper_pawn_redseal",
                                "oldpaper_pawn_inkseal", "OLDPAPER"},
                      ThemeCase{"SWEETCANDY", "SWEETCANDY", "sweetcandy_pawn_mint",
                                "sweetcandy_pawn_cherry", "SWEETCANDY"},
                      ThemeCase{"", "SIMPLEWOOD", "simplewood_pawn_maple", "simplewood_pawn_ebony",
                                "SIMPLEWOOD"},
                      ThemeCase{"oldpaper", "SIMPLEWOOD", "simplewood_pawn_maple",
                                "simplewood_pawn_ebony", "oldpaper"},
                      ThemeCase{"JUNGLE", "SIMPLEWOOD", "simplewood_pawn_maple",
                                "simplewood_pawn_ebony", "JUNGLE"}));

// The stored pawn belongs to SIMPLEWOOD. Under OLDPAPER it does not fit, so slot 1 shows that
// theme's first pawn, but the key is left alone and the walnut pawn returns with its own theme.
TEST_F(SetupScreen, AChangeOfThemeShowsItsDefaultsAndKeepsTheStoredPawn) {
    settings().setString("PawnJoueur1", "simplewood_pawn_walnut");
    open();
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_walnut");
    // The dialog has to be open before a thumbnail is clicked, since a theme picked while it is
    // closed is ignored.
    themeDialog->setActive(true);
    clickOn(thumbnails["OLDPAPER"]->gameObject());
    EXPECT_EQ(preview1->sprite, "oldpaper_pawn_redseal") << "shown at once, not next frame";
    EXPECT_EQ(saved("miniName"), "OLDPAPER");
    // If the change of theme overwrote this key with the fallback, the walnut pawn could not come
    // back in the last step.
    EXPECT_EQ(saved("PawnJoueur1"), "simplewood_pawn_walnut");
    EXPECT_TRUE(log.contains(LogLevel::Info, "BOARD SELECTED : OLDPAPER"));
    clickOn(thumbnails["SIMPLEWOOD"]->gameObject());
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_walnut");
}

// The two stored pawns and the two that should be shown. Their fields are ordered by slot, so
// pawn1 goes with shown1.
struct SharedCase {
    // Becomes the last part of the generated test name, so it has to be unique within the suite
    // and made of plain letters and digits.
    const char* name;
    const char* pawn1;
    const char* pawn2;
    const char* shown1;
    const char* shown2;
};

void PrintTo(const SharedCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedPawns : public SetupScreen, public ::testing::WithParamInterface<SharedCase> {};

// Pawns chosen under another theme fall back to the theme's first two; a
// stored pawn may be that very fallback of the other slot.
TEST_P(SharedPawns, TheTwoSlotsNeverShowTheSamePawn) {
    const SharedCase& c = GetParam();
    settings().setString("PawnJoueur1", c.pawn1);
    settings().setString("PawnJoueur2", c.pawn2);
    open();
    EXPECT_EQ(preview1->sprite, c.shown1);
    EXPECT_EQ(preview2->sprite, c.shown2);
    // The hand-over is run as well, because the two sides must also differ in what the game
    // receives and not just in the previews.
    players->mainPlayer();
    EXPECT_NE(GameDescriptor::getInstance().whiteSprite, GameDescriptor::getInstance().blackSprite);
    EXPECT_EQ(saved("PawnJoueur1"), c.pawn1) << "nothing stored is changed";
    EXPECT_EQ(saved("PawnJoueur2"), c.pawn2);
}

// In the first case slot 1 keeps ebony; the quill pawn is foreign to the theme, and slot 2's usual
// fallback, ebony, is taken, so slot 2 shows maple. The second case mirrors it: slot 2 holds
// maple, so slot 1 falls back to ebony. With ash stored twice, slot 1 keeps it and slot 2 gives
// way to maple.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedPawns,
    ::testing::Values(
        SharedCase{"Slot1TakesSlot2sDefault", "simplewood_pawn_ebony", "oldpaper_pawn_quill",
                   "simplewood_pawn_ebony", "simplewood_pawn_maple"},
        SharedCase{"Slot2TakesSlot1sDefault", "oldpaper_pawn_quill", "simplewood_pawn_maple",
                   "simplewood_pawn_ebony", "simplewood_pawn_maple"},
        SharedCase{"BothStoredAlike", "simplewood_pawn_ash", "simplewood_pawn_ash",
                   "simplewood_pawn_ash", "simplewood_pawn_maple"},
        SharedCase{"BothOnDefaults", "", "", "simplewood_pawn_maple", "simplewood_pawn_ebony"}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings are changed behind the open screen's back, with no button pressed, so one frame()
// has to be enough for it to read them again. Slot 1 has no stored pawn and moves to the new
// theme's first one.
TEST_F(SetupScreen, ThePreviewsFollowTheStoredSettingsEveryFrame) {
    open();
    settings().setString("miniName", "MICROCOSMOS");
    settings().setString("PawnJoueur2", "microcosmos_pawn_snail");
    frame();
    EXPECT_EQ(miniature->sprite, "MICROCOSMOS");
    EXPECT_EQ(preview1->sprite, "microcosmos_pawn_pebble");
    EXPECT_EQ(preview2->sprite, "microcosmos_pawn_snail");
}

TEST_F(SetupScreen, LeavingTheScreenSavesWhatIsStored) {
    open();
    settings().setString("nameJ1", "Soa");
    // setString() by itself changes the value in memory. Closing the screen is the step that has
    // to write it out.
    screen->setActive(false);
    EXPECT_EQ(saved("nameJ1"), "Soa");
}

// ---- Slots and the player list ---------------------------------------------

TEST_F(SetupScreen, TheSlotButtonsSetTheSlotAndStoreIt) {
    open();
    slotButtons->EnvoyerNumJoueur2();
    EXPECT_EQ(slot->NumPlayer(), 2);
    // Read as text, the key gives nothing; the slot is kept as an integer and has to be read with
    // getInt().
    EXPECT_EQ(saved("numPlayerClicked"), "");
    EXPECT_EQ(settings().getInt("numPlayerClicked"), 2);
    slotButtons->EnvoyerNumJoueur1();
    EXPECT_EQ(slot->NumPlayer(), 1);
    EXPECT_EQ(settings().getInt("numPlayerClicked"), 1);
}

TEST_F(SetupScreen, TheOtherSlotsNameIsMarkedUnavailableOnceTheListOpens) {
    settings().setString("nameJ1", "Soa");
    settings().setString("nameJ2", "Rija");
    open();
    slotButtons->EnvoyerNumJoueur2();
    // The list is opened by hand instead of with openNames(), because the test needs to look at it
    // before the delay has run out.
    nameList->setActive(true);
    // Two frames of 0.02 s make 0.04 s, well short of the 0.2 s after which entries are marked.
    frame(0.02);
    frame(0.02);
    GameObject& soa = entries["Soa"]->gameObject();
    GameObject* mark = soa.findChild("NotAvailable");
    EXPECT_FALSE(mark->activeSelf()) << "not before 0.2 s";
    openNames(2);
    EXPECT_TRUE(mark->activeSelf());
    // An unavailable entry is shut off in two places: the button takes no press, and the component
    // that colours the label is disabled, so it does not darken either.
    EXPECT_FALSE(soa.getComponent<engine::Button>()->interactable);
    EXPECT_FALSE(soa.getComponent<TextChoixJoueurMgr>()->enabled());
    EXPECT_TRUE(log.contains(LogLevel::Info, "NumClick : 2"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "MY NAME : Soa"));
    // "Rija" is slot 2's own name and stays available to slot 2. "Mixed(AI)" is open too, because
    // slot 1 holds a person.
    for (const char* other : {"Rija", "Fara", "Mixed(AI)"}) {
        GameObject& o = entries[other]->gameObject();
        EXPECT_FALSE(o.findChild("NotAvailable")->activeSelf()) << other;
        EXPECT_TRUE(o.getComponent<engine::Button>()->interactable) << other;
    }
    clickOn(soa);
    EXPECT_EQ(name2->text(), "Rija") << "an unavailable entry cannot be pressed";

    // For slot 1 it is slot 2's name that is taken.
    openNames(1);
    // The marks are worked out afresh for the new slot, so the old mark on "Soa" has to be taken
    // away as well as the new one set on "Rija".
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_TRUE(entries["Rija"]->gameObject().findChild("NotAvailable")->activeSelf());
}

TEST_F(SetupScreen, WithNoSlotChosenTheListMarksNothingAndPicksNothing) {
    settings().setString("nameJ1", "Soa");
    open();
    // Slot 0 stands for no choice made. The list still opens and logs the number, but there is no
    // other slot whose name could be taken, and a click has no slot to fill.
    openNames(0);
    EXPECT_TRUE(log.contains(LogLevel::Info, "NumClick : 0"));
    EXPECT_FALSE(log.contains("MY NAME"));
    clickOn(entries["Rija"]->gameObject());
    EXPECT_EQ(name1->text(), "Soa");
    EXPECT_EQ(name2->text(), "");
    EXPECT_EQ(saved("nameJ2"), "");
}

// One pick: the slot being filled, the name in the other slot, the entry pressed, and whether the
// pick is accepted.
struct PickCase {
    const char* name;
    // 1 or 2. The test treats any value other than 1 as slot 2.
    int slot;
    const char* other;  // the other slot's name
    const char* entry;
    bool accepted;
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class Picks : public SetupScreen, public ::testing::WithParamInterface<PickCase> {};

// Sets up both names, presses one entry and checks the label, the stored key and the other slot.
// For "TheMasterAgainstAComputer", slot 2 starts as "Fara", slot 1 is "Glutton(AI)", and after
// pressing "Master(AI)" slot 2 must still be "Fara".
TEST_P(Picks, ANameIsRefusedWhenItWouldRepeatOrGiveTwoComputerSides) {
    const PickCase& c = GetParam();
    const char* ownKey = c.slot == 1 ? "nameJ1" : "nameJ2";
    settings().setString(c.slot == 1 ? "nameJ2" : "nameJ1", c.other);
    // A known name already in the slot makes a refusal visible: the slot keeps "Fara" instead of
    // staying empty.
    settings().setString(ownKey, "Fara");
    open();
    openNames(c.slot);
    // Called directly and not through a click, since a taken entry's button would swallow the
    // click. This way the refusal is shown to come from the method itself.
    entries[c.entry]->SetNamePlayer();
    engine::Text* own = c.slot == 1 ? name1 : name2;
    const std::string expected = c.accepted ? c.entry : "Fara";
    EXPECT_EQ(own->text(), expected);
    EXPECT_EQ(saved(ownKey), expected);
    // Accepted or refused, a pick must leave the other slot's name as it was.
    EXPECT_EQ((c.slot == 1 ? name2 : name1)->text(), c.other);
}

// Two rules are covered: no name twice, and no two computers. "RAIN" contains the letters AI and
// still counts as a person, so a plain search for those letters would wrongly refuse that case,
// while "medium ai" counts as a computer although it has no brackets and is in small letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Picks,
    ::testing::Values(
        PickCase{"APerson", 1, "Soa", "Rija", true},
        PickCase{"AComputerAgainstAPerson", 1, "Soa", "Traveller(AI)", true},
        PickCase{"APersonForSlot2", 2, "Soa", "Rija", true},
        PickCase{"TheOtherSlotsName", 1, "Soa", "Soa", false},
        PickCase{"TheOtherSlotsNameForSlot2", 2, "Rija", "Rija", false},
        // The other side's list still takes a person once a
        // computer is set, whichever side was set first.
        PickCase{"APersonAgainstAComputer", 2, "Glutton(AI)", "Rija", true},
        PickCase{"APersonAgainstTheMaster", 1, "Master(AI)", "Rija", true},
        PickCase{"AComputerAgainstAPersonNamedWithAI", 1, "RAIN", "Traveller(AI)", true},
        PickCase{"TheMasterAgainstAComputer", 2, "Glutton(AI)", "Master(AI)", false},
        PickCase{"AComputerAgainstAComputer", 1, "Mixed(AI)", "CareFree(AI)", false},
        // Older level names count as computers, in any case.
        PickCase{"AComputerAgainstAnOldLevelName", 1, "medium ai", "Conqueror(AI)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupScreen, AComputerCharacterIsStoredUnderItsExactName) {
    settings().setString("nameJ2", "Soa");
    open();
    NotifyName* traveller = entries["Traveller(AI)"];
    // Makes the visible text differ from the entry's own name, so that the two checks after the
    // click can tell which of them was used.
    traveller->itemText->setText("Traveller");  // an entry may show a shorter text
    openNames(1);
    clickOn(traveller->gameObject());
    // The label takes the text the entry shows, while the key takes the exact name with its "(AI)"
    // ending, which is what tells a computer from a person.
    EXPECT_EQ(name1->text(), "Traveller");
    EXPECT_EQ(saved("nameJ1"), "Traveller(AI)");
    // The flag is raised on the picked computer entry; an entry that was not pressed keeps it
    // down.
    EXPECT_TRUE(traveller->isIAmode);
    EXPECT_FALSE(entries["Rija"]->isIAmode);
}

// Presses and releases an available entry and a taken one in turn. With slot 2 being chosen, "Soa"
// belongs to slot 1 and must look the same throughout.
TEST_F(SetupScreen, AnEntryDarkensWhilePressedAndShowsNothingWhenUnavailable) {
    settings().setString("nameJ1", "Soa");
    open();
    openNames(2);
    for (const char* n : {"Rija", "Soa"}) {
        GameObject& entry = entries[n]->gameObject();
        auto* label = entry.findChild("Label")->getComponent<engine::Text>();
        auto* icon = entry.findChild("Label/Icon")->getComponent<engine::Image>();
        GameObject* selected = entry.findChild("Selected");
        EXPECT_EQ(label->color, TextChoixJoueurMgr::kRest) << n;
        EXPECT_EQ(icon->color, TextChoixJoueurMgr::kRest) << n;
        EXPECT_FALSE(selected->activeSelf()) << n;
        // n is a plain character pointer, so it is wrapped in a string to compare the text and not
        // the address.
        const bool available = std::string(n) == "Rija";
        router.pointerDown(0, centreOf(entry));
        EXPECT_EQ(label->color,
                  available ? TextChoixJoueurMgr::kPressed : TextChoixJoueurMgr::kRest)
            << n;
        EXPECT_EQ(icon->color, available ? TextChoixJoueurMgr::kPressed : TextChoixJoueurMgr::kRest)
            << n;
        EXPECT_EQ(selected->activeSelf(), available) << n;
        // The release lands 500 units away from the entry, so the press ends without counting as a
        // click. The entry must go back to its resting look all the same.
        router.pointerUp(0, centreOf(entry) + engine::Vec2{0, 500});  // released elsewhere
        EXPECT_EQ(label->color, TextChoixJoueurMgr::kRest) << n;
        EXPECT_FALSE(selected->activeSelf()) << n;
    }
    EXPECT_EQ(name2->text(), "") << "a release elsewhere picks nothing";
}

TEST_F(SetupScreen, AnEntryHeldWhenTheListChangesDoesNotStayDark) {
    settings().setString("nameJ1", "Soa");
    open();
    openNames(1);
    // Either sign is enough to count as held, the "Selected" child or a label in another colour,
    // so a reset that clears just one of the two still fails.
    const auto looksHeld = [](GameObject& entry) {
        return entry.findChild("Selected")->activeSelf() ||
               entry.findChild("Label")->getComponent<engine::Text>()->color !=
                   TextChoixJoueurMgr::kRest;
    };
    // Held while the list closes.
    GameObject& rija = entries["Rija"]->gameObject();
    router.pointerDown(0, centreOf(rija));
    ASSERT_TRUE(looksHeld(rija));
    // The pointer is still down and no release is sent, so the resting look has to come from the
    // closing and reopening of the list.
    nameList->setActive(false);
    nameList->setActive(true);
    EXPECT_FALSE(looksHeld(rija));
    // Ends the press left over from the first half, because the second half uses pointer 0 again.
    router.cancelAll();

    // Held while it turns unavailable.
    GameObject& soa = entries["Soa"]->gameObject();
    // Slot 1 is being chosen and slot 2 is still empty, so "Soa", which is slot 1's own name, can
    // be pressed.
    router.pointerDown(0, centreOf(soa));
    ASSERT_TRUE(looksHeld(soa));
    // Only the label changes, no setting, so the check for taken names goes by the name the other
    // slot shows.
    name2->setText("Soa");
    // Reopening the list started its delay again, so the marks come once this time has passed.
    // With frames of 0.02 s, ten of them just reach 0.2 s; the extra 0.001 s makes the loop run an
    // eleventh and so go past the limit.
    const double until = eng.time().time() + NotifyName::kOpenDelay;
    while (eng.time().time() < until + 0.001) frame(0.02);
    EXPECT_FALSE(soa.getComponent<TextChoixJoueurMgr>()->enabled());
    EXPECT_FALSE(looksHeld(soa));
}

// ---- Pawns -----------------------------------------------------------------

TEST_F(SetupScreen, APawnGoesToTheSlotBeingChosenUnlessTheOtherSlotShowsIt) {
    // Starts with nothing stored, so slot 1 shows maple and slot 2 ebony. The picks then move slot
    // 1 to walnut, which frees maple for slot 2.
    open();
    openPawns(1);
    clickOn(pawnButtonShowing("simplewood_pawn_walnut")->gameObject());
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_walnut");
    EXPECT_EQ(saved("PawnJoueur1"), "simplewood_pawn_walnut");
    EXPECT_TRUE(log.contains(LogLevel::Info, "J2 : simplewood_pawn_ebony"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "SENDER : simplewood_pawn_walnut"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "PION1 : simplewood_pawn_walnut"));

    // Removes the "PION1" line of the first pick, which would otherwise break the check that the
    // refused pick logs none.
    log.clear();
    // Nothing is stored for slot 2; ebony is merely its default. What blocks the pick is the pawn
    // shown, not a stored one.
    clickOn(pawnButtonShowing("simplewood_pawn_ebony")->gameObject());
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_walnut") << "slot 2 shows that pawn";
    EXPECT_EQ(saved("PawnJoueur1"), "simplewood_pawn_walnut");
    EXPECT_FALSE(log.contains("PION1"));

    openPawns(2);
    clickOn(pawnButtonShowing("simplewood_pawn_walnut")->gameObject());
    EXPECT_EQ(preview2->sprite, "simplewood_pawn_ebony");
    // Maple was slot 1's pawn at the start. It can be taken now because slot 1 has moved on to
    // walnut.
    clickOn(pawnButtonShowing("simplewood_pawn_maple")->gameObject());
    EXPECT_EQ(preview2->sprite, "simplewood_pawn_maple");
    EXPECT_EQ(saved("PawnJoueur2"), "simplewood_pawn_maple");
    EXPECT_TRUE(log.contains(LogLevel::Info, "J1 : simplewood_pawn_walnut"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "PION2 : simplewood_pawn_maple"));
    // The screen reads the settings again in each frame, so a preview that had been changed
    // without its key would jump back here.
    frame();
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_walnut");
    EXPECT_EQ(preview2->sprite, "simplewood_pawn_maple");
}

TEST_F(SetupScreen, APawnPressedWithNoSlotChosenOnlySaves) {
    open();
    // The list is activated directly, because openPawns() would choose a slot first.
    pawnList->setActive(true);
    frame();
    // An unrelated value that exists in memory alone. Finding it in saved() afterwards shows that
    // the press wrote the settings out although it picked no pawn.
    settings().setString("nameJ1", "unsaved");
    pawnButtons[3]->SetPawnSprite();
    EXPECT_EQ(preview1->sprite, "simplewood_pawn_maple");
    EXPECT_EQ(preview2->sprite, "simplewood_pawn_ebony");
    EXPECT_EQ(saved("PawnJoueur1"), "");
    EXPECT_EQ(saved("PawnJoueur2"), "");
    EXPECT_EQ(saved("nameJ1"), "unsaved");
}

TEST_F(SetupScreen, APawnListWithoutPawnSetsSaysSo) {
    // Taken away before the screen opens, so that the list finds no table of pawn sets when it
    // fills its buttons.
    pawnList->getComponent<Pion>()->destroy();
    open();
    // A destroyed component stays until the frame ends, so one frame has to pass before the list
    // is opened.
    frame();
    openPawns(1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "pions component not found"));
    EXPECT_EQ(pawnButtons[0]->sender->sprite, "");
}

TEST_F(SetupScreen, ChoixPionRemembersThePawnWithoutSaving) {
    open();
    GameObject& b = pawnButtons[2]->gameObject();
    // The component takes the pawn from the image on its own object, so the sprite set here is the
    // name expected in "pawnSelected".
    b.getComponent<engine::Image>()->sprite = "oldpaper_pawn_compass";
    ChoixPion& choice = b.addComponent<ChoixPion>();
    choice.setPawnSelected();
    EXPECT_EQ(settings().getString("pawnSelected"), "oldpaper_pawn_compass");
    // The value is in memory but not written out; another step has to save it.
    EXPECT_EQ(saved("pawnSelected"), "");
}

// ---- Themes ----------------------------------------------------------------

TEST_F(SetupScreen, AThemeIsChosenOnlyFromTheOpenDialogAndNeverAsMoreThemes) {
    open();
    // Called directly while the dialog is closed, so it is the method that ignores the request and
    // not a button that could not be reached.
    thumbnails["SWEETCANDY"]->SetBoardSelected();
    EXPECT_EQ(saved("miniName"), "SIMPLEWOOD") << "the dialog is closed";
    themeDialog->setActive(true);
    // This thumbnail sits among the themes without being one. Storing its name would put a theme
    // that does not exist into "miniName".
    clickOn(thumbnails["boardMore"]->gameObject());
    EXPECT_EQ(saved("miniName"), "SIMPLEWOOD");
    EXPECT_FALSE(log.contains("BOARD SELECTED"));
    clickOn(thumbnails["SWEETCANDY"]->gameObject());
    EXPECT_EQ(saved("miniName"), "SWEETCANDY");
    EXPECT_EQ(miniature->sprite, "SWEETCANDY");
    EXPECT_EQ(preview2->sprite, "sweetcandy_pawn_cherry");
}

TEST_F(SetupScreen, AThemeFromThePlayerListIsShownButNotSaved) {
    open();
    themeDialog->setActive(true);
    NotifyName* entry = entries["Fara"];
    // The theme is taken from the entry's own image, so the sprite stands for the choice made.
    entry->gameObject().getComponent<engine::Image>()->sprite = "MICROCOSMOS";
    entry->SetBoardSelected();
    // Both views are compared: memory already holds the new theme, which is why the miniature
    // shows it, while the saved value is still the one written when the screen opened.
    EXPECT_EQ(settings().getString("miniName"), "MICROCOSMOS");
    EXPECT_EQ(miniature->sprite, "MICROCOSMOS");
    EXPECT_EQ(saved("miniName"), "SIMPLEWOOD");
}

// ---- First player and the hand-over to the game -----------------------------

struct FirstCase {
    // Empty means the key was never written, which is a different case from a stored number out of
    // range.
    std::optional<int> stored;
    bool whiteOn;
    // 1 when white starts, 2 when black does.
    int main;
};

void PrintTo(const FirstCase& c, std::ostream* os) {
    *os << (c.stored ? std::to_string(*c.stored) : "unset");
}

class FirstPlayer : public SetupScreen, public ::testing::WithParamInterface<FirstCase> {};

// Checks that the stored number sets both toggles and is written back in its corrected form. A
// stored 7 turns white on, and the key then reads 1.
TEST_P(FirstPlayer, TheStoredColourTurnsTheTogglesAndIsStoredAgain) {
    const FirstCase& c = GetParam();
    if (c.stored) settings().setInt("playerMain", *c.stored);
    settings().setString("nameJ1", "Rija");
    settings().setString("nameJ2", "Glutton(AI)");
    open();
    frame();  // SetPlayers starts
    EXPECT_EQ(whiteFirst->isOn(), c.whiteOn);
    EXPECT_EQ(blackFirst->isOn(), !c.whiteOn);
    EXPECT_EQ(players->main, c.main);
    // Reads the saved values back, so the checks that follow cannot pass on something that is
    // merely in memory.
    settings().reload();
    EXPECT_EQ(settings().getInt("playerMain"), c.main);
    // Slot 1 gives the white name and slot 2 the black one in every case here, even when black
    // starts; the first player does not swap the sides.
    EXPECT_EQ(settings().getString("nameJWhite"), "Rija");
    EXPECT_EQ(settings().getString("nameJBlack"), "Glutton(AI)");
    EXPECT_TRUE(log.contains(LogLevel::Info, "choix Main in FirstPlayer"));
}

// Black starts only for the stored 2. An absent key and the out-of-range 7 both end as white and
// 1.
INSTANTIATE_TEST_SUITE_P(Cases, FirstPlayer,
                         ::testing::Values(FirstCase{2, false, 2}, FirstCase{1, true, 1},
                                           FirstCase{std::nullopt, true, 1},
                                           FirstCase{7, true, 1}));

// Goes through the screen in a player's order: names, theme, pawns, first colour. The theme comes
// before the pawns because the list offers the pawns of the theme shown, and the two OLDPAPER
// pawns could not be found under SIMPLEWOOD.
TEST_F(SetupScreen, AWholeSetUpReachesTheGameThroughTheStoredSettingsAndGameDescriptor) {
    open();
    frame();
    openNames(1);
    clickOn(entries["Rija"]->gameObject());
    openNames(2);
    clickOn(entries["Conqueror(AI)"]->gameObject());
    themeDialog->setActive(true);
    clickOn(thumbnails["OLDPAPER"]->gameObject());
    themeDialog->setActive(false);
    openPawns(1);
    clickOn(pawnButtonShowing("oldpaper_pawn_goldseal")->gameObject());
    openPawns(2);
    clickOn(pawnButtonShowing("oldpaper_pawn_quill")->gameObject());
    clickOn(blackFirst->gameObject());
    frame();

    const GameDescriptor& game = GameDescriptor::getInstance();
    // Sprites travel through GameDescriptor, while names, theme and first player travel through
    // the stored keys. Slot 1's pawn is the white one.
    EXPECT_EQ(game.whiteSprite, "oldpaper_pawn_goldseal");
    EXPECT_EQ(game.blackSprite, "oldpaper_pawn_quill");
    settings().reload();
    EXPECT_EQ(settings().getString("miniName"), "OLDPAPER");
    EXPECT_EQ(settings().getString("nameJWhite"), "Rija");
    EXPECT_EQ(settings().getString("nameJBlack"), "Conqueror(AI)");
    EXPECT_EQ(settings().getInt("playerMain"), 2);
    EXPECT_EQ(players->main, 2);
}

// ---- Decorative characters ---------------------------------------------------

TEST(CharacterManagerTest, EachEnablingShowsOneRandomFigurePerSide) {
    engine::Engine eng;
    // A fixed seed makes the draws the same in each run, so the test cannot fail by chance from
    // one run to the next.
    engine::Random::global().seed(11);
    GameObject& holder = GameObject::create("Characters");
    // Kept inactive while the two sides are filled, so that the first enabling already finds every
    // figure in place.
    holder.setActive(false);
    auto& chars = holder.addComponent<CharacterSelecto>();
    std::vector<GameObject*> left, right;
    for (int i = 0; i < 3; ++i) {
        left.push_back(&GameObject::create("L" + std::to_string(i), &holder));
        chars.leftSide.emplace_back(left.back());
    }
    for (int i = 0; i < 2; ++i) {
        right.push_back(&GameObject::create("R" + std::to_string(i), &holder));
        chars.rightSide.emplace_back(right.back());
    }
    std::set<int> shownLeft, shownRight;
    // Gives the index of the one active figure, or -1 when none or several are active, so the
    // checks for -1 cover both faults at once.
    const auto shown = [](const std::vector<GameObject*>& side) {
        int index = -1, count = 0;
        for (std::size_t i = 0; i < side.size(); ++i)
            if (side[i]->activeSelf()) index = static_cast<int>(i), ++count;
        return count == 1 ? index : -1;
    };
    // Enough rounds for each figure to turn up. If the draw is even, the chance that one of the
    // three on the left is missing after 40 rounds is about 3 × (2/3)^40, less than one in a
    // million.
    for (int round = 0; round < 40; ++round) {
        holder.setActive(true);
        const int l = shown(left), r = shown(right);
        ASSERT_NE(l, -1);
        ASSERT_NE(r, -1);
        shownLeft.insert(l);
        shownRight.insert(r);
        // Switched off again, because the choice is made on enabling and an object that is already
        // active would not be enabled anew.
        holder.setActive(false);
    }
    EXPECT_EQ(shownLeft, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(shownRight, (std::set<int>{0, 1}));

    // An empty side is left alone.
    GameObject& bare = GameObject::create("Bare");
    // The object is active, so the component is enabled at once with no figures on either side.
    // Getting past this line is the check.
    bare.addComponent<CharacterManager>();
    eng.world().clear();
}

}  // namespace
