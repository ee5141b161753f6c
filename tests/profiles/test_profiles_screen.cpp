/*
 * Drives the profiles screen end to end: the stored list and main player go in through the
 * settings, the screen opens, and the rows, drop-down, caption and file are compared. The fixture
 * builds the screen hidden and wires it up, so a test must store its settings before calling open.
 * Adding goes through the list component and deleting through the component on a row, and both
 * change the one profile store. Deleted rows leave only when a frame runs, so tests that look at
 * the rows run one after a deletion.
 */
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "profiles/DynamicScrollViewProfils.h"
#include "profiles/PersitanceChecker.h"
#include "profiles/SupprList.h"
#include "tests/startup/EngineFixture.h"

namespace {

using engine::GameObject;
using Names = std::vector<std::string>;

// A content of n rows is n cells and n - 1 gaps high: 320 for three rows, 540 for five.
constexpr float kCell = 100.0f;
constexpr float kSpacing = 10.0f;

class ProfilesScreen : public EngineFixture {
protected:
    GameObject& screen = GameObject::create("Profiles");
    PersitanceChecker* store = nullptr;
    DynamicScrollViewProfils* list = nullptr;
    engine::GridLayoutGroup* grid = nullptr;
    engine::RectTransform* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::Text* typed = nullptr;
    engine::Text* caption = nullptr;
    engine::Dropdown* dropdown = nullptr;
    GameObject* hint = nullptr;

    // The screen as a scene would hold it, hidden until open().
    ProfilesScreen() {
        // Hidden before anything is added, so the list component does not open until its fields
        // are filled in below.
        screen.setActive(false);
        store = &GameObject::create("Store", &screen).addComponent<PersitanceChecker>();

        GameObject& view = GameObject::create("View", &screen);
        // At 300 high the view is lower than three rows, which take 320, so the longer lists here
        // have something to scroll.
        view.addComponent<engine::RectTransform>().setSize({410, 300});
        scroll = &view.addComponent<engine::ScrollRect>();
        GameObject& c = GameObject::create("Content", &view);
        content = &c.addComponent<engine::RectTransform>();
        // Hung from the top of the view across its width, as a scrolled list's content is.
        content->anchorMin = {0, 1};
        // The anchors span the width of the view, so the content is as wide as the view, 410,
        // without a size of its own. The pivot at the top makes it grow downwards.
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        grid = &c.addComponent<engine::GridLayoutGroup>();
        grid->cellSize = {410, kCell};
        grid->spacing = {0, kSpacing};
        grid->columns = 1;
        scroll->content = content;

        GameObject& row = GameObject::create("Row", &screen);
        // The template stays inactive, while the rows made from it must be active, as rowNames
        // checks.
        row.setActive(false);
        // A scale other than 1, so that the opening test can tell that the list sets the scale of
        // its rows.
        row.addComponent<engine::RectTransform>().localScale = {0.5f, 0.5f};
        GameObject::create("NamePlayer", &row).addComponent<engine::Text>();
        GameObject& del = GameObject::create("Delete", &row);
        del.addComponent<engine::Button>();
        del.addComponent<engine::Text>().setText("X");
        row.addComponent<SupprList>();

        typed = &GameObject::create("NameField", &screen).addComponent<engine::Text>();
        GameObject& drop = GameObject::create("MainPlayerDropdown", &screen);
        dropdown = &drop.addComponent<engine::Dropdown>();
        caption = &GameObject::create("Caption", &drop).addComponent<engine::Text>();
        caption->setText("Main player");  // the scene's design-time text
        dropdown->captionText = caption;
        hint = &GameObject::create("Hint", &screen);
        hint->addComponent<engine::Text>().setText(DynamicScrollViewProfils::kSeparatorHintKey);
        hint->setActive(false);

        // Added last and on the hidden screen, so its first activation, in open, finds every
        // reference set.
        list = &screen.addComponent<DynamicScrollViewProfils>();
        list->item = &row;
        list->nameCreate = typed;
        list->playerMain = caption;
        list->listPlayersDropdown = dropdown;
        list->gridLayout = grid;
        list->scrollContent = content;
        list->scrollRect = scroll;
        list->pers = store;
        list->nameHint = hint;
    }

    // Writes the state an earlier run would have left, so call it before open. An empty main
    // player leaves that key unset rather than storing an empty name.
    void stored(const std::string& profils, const std::string& mainPlayer = "") {
        settings().setString("profils", profils);
        if (!mainPlayer.empty()) settings().setString("MainPlayer", mainPlayer);
        settings().save();
    }
    void open() {
        screen.setActive(true);
        frame();  // the rows left over from an earlier opening go
    }
    void reopen() {
        screen.setActive(false);
        open();
    }
    std::vector<GameObject*> rows() const {
        std::vector<GameObject*> out;
        // A deleted row is still a child until the frame removes it, so rows that are already on
        // their way out are skipped.
        for (GameObject* r : grid->gameObject().children())
            if (!r->destroyRequested()) out.push_back(r);
        return out;
    }
    Names rowNames() const {
        Names out;
        for (GameObject* r : rows()) {
            EXPECT_TRUE(r->activeSelf());
            out.push_back(r->findChild("NamePlayer")->getComponent<engine::Text>()->text());
        }
        return out;
    }
    // Gives the first row with exactly this name, or null if there is none. With twins, the later
    // row is never returned while the first is listed.
    GameObject* rowOf(const std::string& name) const {
        for (GameObject* r : rows())
            if (r->findChild("NamePlayer")->getComponent<engine::Text>()->text() == name) return r;
        return nullptr;
    }
    // Reloads from the file, so a change passes only once it has been saved. This also drops
    // unsaved values from the settings in memory.
    std::string saved(const char* key) {
        settings().reload();
        return settings().getString(key);
    }
    // Does what the user does: types into the name field and presses add. No frame runs, so the
    // result can be checked before time moves on.
    void add(const std::string& name) {
        typed->setText(name);
        list->AddNewElement();
    }
    // The rows, the drop-down and the list's own names are three copies of the same data and have
    // to agree in content and order.
    void expectListed(const Names& names) {
        EXPECT_EQ(rowNames(), names);
        EXPECT_EQ(dropdown->options, names);
        EXPECT_EQ(list->listeName, names);
    }
};

TEST_F(ProfilesScreen, OpeningShowsOneRowPerProfileAndSizesTheContent) {
    stored("Rija;Soa;Élodie;", "Soa");
    open();
    expectListed({"Rija", "Soa", "Élodie"});
    EXPECT_FLOAT_EQ(rows().front()->getComponent<engine::RectTransform>()->localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(content->width(), 410.0f);
    EXPECT_FLOAT_EQ(content->height(), 3 * kCell + 2 * kSpacing);
    EXPECT_EQ(caption->text(), "Soa");
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(saved("MainPlayer"), "Soa");

    // Opening again replaces the rows rather than adding to them.
    reopen();
    expectListed({"Rija", "Soa", "Élodie"});
    // Counts the children directly, without the filter in rows, to show that the old rows are
    // really gone and not just marked for removal.
    EXPECT_EQ(grid->gameObject().children().size(), 3u);
}

// With nothing stored, opening writes both keys: the default profiles and the first of them as
// main player.
TEST_F(ProfilesScreen, NoMainPlayerStoredMakesTheFirstProfileTheMainPlayer) {
    open();
    expectListed({"Joueur 1", "Joueur 2"});
    EXPECT_EQ(saved("profils"), "Joueur 1;Joueur 2;");
    EXPECT_EQ(saved("MainPlayer"), "Joueur 1");
    EXPECT_EQ(caption->text(), "Joueur 1");
}

TEST_F(ProfilesScreen, TheSceneCaptionDoesNotReplaceTheStoredMainPlayer) {
    stored("Rija;Soa;", "Soa");
    // The design-time text is still in the caption when the screen opens. It matches no profile,
    // so taking it for the player's choice would lose Soa.
    ASSERT_EQ(caption->text(), "Main player");
    open();
    EXPECT_EQ(saved("MainPlayer"), "Soa");
    EXPECT_EQ(caption->text(), "Soa");
    EXPECT_FALSE(log.contains("PRUTTT"));
}

// Deleting does not touch the main player, so the stored name can point at no profile for a while.
// The next opening finds that Soa is missing, logs it and falls back to Rija.
TEST_F(ProfilesScreen, AMainPlayerNoLongerListedGivesWayToTheFirstProfile) {
    stored("Rija;Soa;", "Soa");
    open();
    rowOf("Soa")->getComponent<SupprList>()->Supprimer();
    frame();
    EXPECT_EQ(saved("MainPlayer"), "Soa") << "a deletion leaves the main player alone";
    reopen();
    EXPECT_EQ(saved("MainPlayer"), "Rija");
    EXPECT_EQ(caption->text(), "Rija");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "PRUTTT : Soa"));
}

TEST_F(ProfilesScreen, PickingInTheDropDownStoresTheMainPlayer) {
    stored("Rija;Soa;Élodie;", "Rija");
    open();
    // The handle is given up at once and the listener stays connected, so the setValue below
    // reaches SetJoueurMaitre.
    dropdown->onValueChanged.subscribe([this](int) { list->SetJoueurMaitre(); }).release();
    // Index 2 is the third option, Élodie, and the name is what gets stored, not the index.
    dropdown->setValue(2);
    EXPECT_EQ(saved("MainPlayer"), "Élodie");
    EXPECT_EQ(list->joueurMaitre, "Élodie");
    reopen();
    EXPECT_EQ(caption->text(), "Élodie");
}

TEST_F(ProfilesScreen, AddingANameAddsARowStoresItAndScrollsToTheBottom) {
    stored("A;B;C;D;", "B");
    open();
    // Position 1 is the top and 0 the bottom, so starting from the top makes the glide visible.
    scroll->setVerticalNormalizedPosition(1.0f);
    add("Fara");
    expectListed({"A", "B", "C", "D", "Fara"});
    EXPECT_FALSE(list->found);
    EXPECT_EQ(saved("profils"), "A;B;C;D;Fara;");
    EXPECT_EQ(caption->text(), "B") << "the main player stays shown";
    EXPECT_FLOAT_EQ(content->height(), 5 * kCell + 4 * kSpacing);
    // The glide to the bottom takes 0.2 s of game time, starting at once.
    const float first = scroll->verticalNormalizedPosition();
    EXPECT_LT(first, 1.0f);
    EXPECT_GT(first, 0.0f);
    frame(0.05);
    EXPECT_LT(scroll->verticalNormalizedPosition(), first);
    EXPECT_GT(scroll->verticalNormalizedPosition(), 0.0f);
    framesUntil([&] { return list->runningTaskCount() == 0; }, 60, 0.05);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    // The limit leaves room for the opening frame and for a glide of 0.2 s cut into steps of 0.05
    // s.
    EXPECT_LE(engine.time().time(), 0.3);
}

// A typed name that must not be added, with the two signs it leaves: found when a listed name
// matches regardless of letter case, hint when the name contains the separator. An empty name
// leaves neither.
struct Refusal {
    const char* typed;
    bool found;
    bool hint;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << '"' << r.typed << '"';
}

class Refusals : public ProfilesScreen, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, AddNothing) {
    const Refusal& r = GetParam();
    stored("Rija;Élodie;", "Rija");
    open();
    add(r.typed);
    expectListed({"Rija", "Élodie"});
    EXPECT_EQ(saved("profils"), "Rija;Élodie;");
    EXPECT_EQ(list->found, r.found);
    EXPECT_EQ(hint->activeSelf(), r.hint);
    EXPECT_EQ(caption->text(), "Rija");
    // Nothing was kept that a later load would split or double.
    reopen();
    expectListed({"Rija", "Élodie"});
}

// "ÉLODIE" is lowered to "élodie", as is the listed "Élodie", so the two count as the same name.
// The names with a semicolon are refused for the separator alone and leave found false.
INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(Refusal{"", false, false}, Refusal{"rija", true, false},
                                           Refusal{"RIJA", true, false},
                                           Refusal{"ÉLODIE", true, false},
                                           Refusal{"Soa;Fara", false, true},
                                           Refusal{"Soa;", false, true},
                                           Refusal{";", false, true}));

TEST_F(ProfilesScreen, TheSeparatorHintStaysUntilTheNextAddition) {
    open();
    add("Soa;Fara");
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Soa;Fara"));
    add("Soa");
    EXPECT_FALSE(hint->activeSelf());
    expectListed({"Joueur 1", "Joueur 2", "Soa"});
    // Brings the hint up again, so that the reopening has something to hide.
    add("x;");
    reopen();
    EXPECT_FALSE(hint->activeSelf()) << "a new visit starts without it";
}

// Adding compares without regard to letter case, so "rija" is refused while "Rija" is listed. Once
// that profile is deleted the name is free, and it goes to the end of the list as typed.
TEST_F(ProfilesScreen, ANameThatDiffersOnlyInLetterCaseAfterADeletionIsAddedAgain) {
    stored("Rija;Soa;", "Soa");
    open();
    add("rija");
    EXPECT_TRUE(list->found);
    rowOf("Rija")->getComponent<SupprList>()->Supprimer();
    frame();
    add("rija");
    EXPECT_FALSE(list->found);
    expectListed({"Soa", "rija"});
}

// Deletion compares names exactly, unlike adding: of the four profiles both entries for Rija go
// and "rija" stays. The count in the log is taken before the removal, hence 4.
TEST_F(ProfilesScreen, DeletingARowRemovesEveryProfileOfExactlyThatName) {
    stored("Rija;Soa;Rija;rija;", "Soa");
    open();
    GameObject* row = rowOf("Rija");
    row->getComponent<SupprList>()->Supprimer();
    EXPECT_FALSE(row->activeSelf()) << "gone from the list at once";
    EXPECT_EQ(store->names(), (Names{"Soa", "rija"}));
    EXPECT_EQ(saved("profils"), "Soa;rija;");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "taille listeProfils avant suppresion = 4"));
    frame();
    // Only the row that was pressed goes. Its twin no longer has a profile behind it, so the rows
    // and the store differ until the next opening rebuilds the rows.
    EXPECT_EQ(rowNames(), (Names{"Soa", "Rija", "rija"}))
        << "the other row of that name stays until the screen opens again";
    reopen();
    expectListed({"Soa", "rija"});
}

// The second press finds no Soa left to remove and must not disturb the rest. Deleting Fara then
// has to leave Rija alone, with no name written twice.
TEST_F(ProfilesScreen, PressingDeleteTwiceBeforeTheRowGoesDoublesNothing) {
    stored("Rija;Soa;Fara;", "Soa");
    open();
    // No frame runs between the two presses, so the row and this component still exist for the
    // second one.
    SupprList* del = rowOf("Soa")->getComponent<SupprList>();
    del->Supprimer();
    del->Supprimer();
    rowOf("Fara")->getComponent<SupprList>()->Supprimer();
    EXPECT_EQ(saved("profils"), "Rija;");
    frame();
    reopen();
    expectListed({"Rija"});
}

TEST_F(ProfilesScreen, DeletingEveryProfileBringsTheDefaultsBack) {
    stored("Rija;", "Rija");
    open();
    rowOf("Rija")->getComponent<SupprList>()->Supprimer();
    // The stored text is now empty but present, which the next load treats like a missing one. The
    // main player Rija is gone as well, so the first default name takes its place.
    EXPECT_EQ(saved("profils"), "");
    frame();
    reopen();
    expectListed({"Joueur 1", "Joueur 2"});
    EXPECT_EQ(saved("MainPlayer"), "Joueur 1");
}

}  // namespace
