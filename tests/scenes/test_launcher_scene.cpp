// The set-up scene "Launcher" loaded on a headless engine and used through
// pointer events, as a player would: names, pawns, theme, first player,
// number of games and vela, then the start of the game; and the profiles page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "ai/master/MasterPlayer.h"
#include "board_view/GameDescriptor.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "localization/LocalizationCheck.h"
#include "localization/TextLocalization.h"
#include "profiles/DynamicScrollViewProfils.h"
#include "profiles/SupprList.h"
#include "rules/board/Board4.h"
#include "scenes/LauncherScene.h"
#include "scenes/SceneRegistry.h"
#include "setup/Launcher.h"
#include "setup/NotifyName.h"
#include "setup/NotifyPawnNumber.h"

namespace {

using engine::GameObject;

// Each test gets its own engine, but settings, input, the game descriptor and the board are
// process-wide singletons, so the constructor resets them. A test may store settings first, then
// calls load(), which fills refs; the helpers that look for list entries or pawn buttons
// dereference refs and so need load() before them. Taps go through the router as screen positions,
// so a target must be laid out and in view before it is tapped.
class LauncherScene : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running side by side from sharing a settings
    // file. Tests within one process reuse the path, which is why the constructor empties it and
    // the destructor removes it.
    std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                 ("launcher_scene_" + std::to_string(::getpid()) + ".json");

    LauncherScene() {
        engine::Resources::setRoot(QUILLON_ASSETS);
        engine::Screen::set(1920, 1080);
        engine::Input::instance().reset();
        engine::Settings::useFile(file).deleteAll();
        TextLocalization::Reset();
        // These singletons outlive a test: pawns or sides left by a started game would otherwise
        // still be there for the next test's assertions.
        GameDescriptor::getInstance().whiteSprite.clear();
        GameDescriptor::getInstance().blackSprite.clear();
        Board4::getInstance().nonHumanPlayer = 0;
        Board4::getInstance().velaMasterPlayer = 0;
        registerScenes(eng.scenes());
        // The platform lays the interface out after the updates; headless, the test does.
        layout = eng.hooks.afterUpdate.subscribe([this] { engine::UiSystem::layout(eng.world()); });
    }
    // The body runs before the members are destroyed, so the scene's objects go while the engine,
    // router and layout subscription still exist.
    ~LauncherScene() override {
        eng.world().clear();
        std::filesystem::remove(file);
    }

    engine::Settings& settings() { return engine::Settings::instance(); }
    // refs is looked up anew at each load, so a test that loads the scene twice must not keep
    // pointers taken from the first one.
    void load() {
        eng.scenes().loadScene("Launcher");
        frames(3);
        refs = eng.world().findComponent<LauncherSceneRefs>();
        ASSERT_NE(refs, nullptr);
    }
    // A fixed step of 0.02 s makes waits count in game time, whatever the machine's speed:
    // settle() is 20 frames, or 0.4 s.
    void frame() { eng.runFrame(0.02); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Long enough for a dialog's motion and the player list's marks.
    void settle() { frames(20); }

    // Corners 0 and 2 are diagonal, so their midpoint is the centre: (100, 200) and (300, 260)
    // give (200, 230). The result is only as fresh as the last layout, which runs in each frame.
    engine::Vec2 centre(const GameObject& o) const {
        engine::Vec2 k[4];
        o.getComponent<engine::RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    // Press and release fall on the same point with no frame between them, so this is a tap and
    // not a drag. The closing frame lets components react and the layout follow before the next
    // check.
    void tap(const GameObject& o) {
        const engine::Vec2 p = centre(o);
        router.pointerDown(0, p);
        router.pointerUp(0, p);
        frame();
    }
    // Checks the reference before following it, so a button not wired in the scene gives a
    // readable failure. The function returns void because ASSERT_ macros need that.
    void tap(const engine::Ref<engine::Button>& b) {
        ASSERT_TRUE(b) << "no such button";
        tap(b->gameObject());
    }
    bool shown(const engine::Ref<GameObject>& o) const { return o && o->activeInHierarchy(); }

    // Entries already marked for destruction can still be among the children, so they are skipped;
    // otherwise an entry about to vanish could be returned. Gives null when no live entry has the
    // name.
    GameObject* entry(const std::string& name) const {
        for (GameObject* e : refs->playerList->children())
            if (!e->destroyRequested() && e->name() == name) return e;
        return nullptr;
    }
    std::vector<std::string> entryNames() const {
        std::vector<std::string> out;
        for (GameObject* e : refs->playerList->children())
            if (!e->destroyRequested()) out.push_back(e->name());
        return out;
    }
    // Drags the player list up, as a finger would, until the entry is in view.
    void reveal(const GameObject& e) {
        // The list's parent is the window it scrolls in, so its corners bound what can be seen and
        // tapped.
        const GameObject* view = refs->playerList->parent();
        engine::Vec2 k[4];
        view->getComponent<engine::RectTransform>()->worldCorners(k);
        // Taking min and max avoids relying on which of the two diagonal corners is the lower one.
        const float bottom = std::min(k[0].y, k[2].y), top = std::max(k[0].y, k[2].y);
        const engine::Vec2 mid{(k[0].x + k[2].x) / 2, (bottom + top) / 2};
        // At most 12 drags are made, so an entry that cannot be brought into view ends the loop
        // instead of hanging the test.
        for (int i = 0; i < 12; ++i) {
            const float y = centre(e).y;
            // The entry's centre must be more than 48 units inside either edge. With bottom at
            // 300, a centre at 340 is still too low and one at 360 will do.
            if (y > bottom + 48 && y < top - 48) return;
            const float way = y <= bottom + 48 ? 40.0f : -40.0f;  // up to bring it up
            router.pointerDown(0, mid);
            frame();
            // Four moves of 40 units, each with its own frame, make one drag of 160 units. The
            // release below repeats the last position and so adds no travel.
            for (int s = 1; s <= 4; ++s) {
                router.pointerMove(0, mid + engine::Vec2{0, way * s});
                frame();
            }
            router.pointerUp(0, mid + engine::Vec2{0, way * 4});
            settle();
        }
    }
    // The list is opened and settled before the entry is looked up, then scrolled, since a tap by
    // position would miss an entry out of view. Whether the pick was accepted is not checked here;
    // callers compare slotName() or the stored names.
    void pickName(const engine::Ref<engine::Button>& slot, const std::string& name) {
        tap(slot);
        settle();
        GameObject* e = entry(name);
        ASSERT_NE(e, nullptr) << name;
        reveal(*e);
        tap(*e);
        settle();
    }
    // Pawns are found by the sprite on the button, not by index, so callers don't depend on the
    // theme's order. Null means that no button shows the sprite.
    engine::Button* pawnShowing(const std::string& sprite) const {
        for (const auto& b : refs->pawnButtons)
            if (b->gameObject().getComponent<NotifyPawnNumber>()->sender->sprite == sprite)
                return b.get();
        return nullptr;
    }
    // Unlike the name list, the pawn dialog stays open after a choice, so it has to be closed
    // before the next control is tapped.
    void pickPawn(const engine::Ref<engine::Button>& slot, const std::string& sprite) {
        tap(slot);
        settle();
        engine::Button* b = pawnShowing(sprite);
        ASSERT_NE(b, nullptr) << sprite;
        tap(b->gameObject());
        tap(refs->closePawns);
        settle();
    }
    std::string slotName(int slot) {
        return eng.scenes()
            .find(slot == 1 ? "NameText1" : "NameText2")
            ->getComponent<engine::Text>()
            ->text();
    }

    // The order of these members matters: the router is built from eng's world, and since members
    // are destroyed in reverse, the subscription and the router go before the engine.
    engine::Engine eng;
    engine::PointerRouter router{eng.world()};
    engine::Subscription layout;
    LauncherSceneRefs* refs = nullptr;
};

TEST_F(LauncherScene, EveryLabelHasATextInEveryLanguage) {
    load();
    const std::vector<std::string> keys = LocalizedKeys(refs->gameObject());
    // Guards the next check: with no keys collected, the list of missing texts would be empty and
    // prove nothing.
    EXPECT_GT(keys.size(), 20u);
    EXPECT_EQ(MissingTexts(keys), std::vector<MissingText>{});
    // The labels the components fill in use keys too.
    EXPECT_EQ(MissingTexts({"VELA_NONE", "SETUP_VELA_MAIN", "THEME_SIMPLEWOOD", "THEME_MICROCOSMOS",
                            "THEME_OLDPAPER", "THEME_SWEETCANDY",
                            DynamicScrollViewProfils::kSeparatorHintKey}),
              std::vector<MissingText>{});
}

TEST_F(LauncherScene, AWholeSetUpStartsTheChosenGameWithTheChosenSides) {
    load();
    tap(refs->chooseBoard);
    settle();
    ASSERT_TRUE(shown(refs->boardDialog));
    tap(refs->themeButtons[1]);  // MICROCOSMOS
    settle();
    EXPECT_FALSE(shown(refs->boardDialog));

    pickName(refs->name1, "Joueur 2");
    pickName(refs->name2, "Glutton(AI)");
    EXPECT_FALSE(shown(refs->nameDialog));
    pickPawn(refs->pawns1, "microcosmos_pawn_leaf");
    pickPawn(refs->pawns2, "microcosmos_pawn_snail");
    tap(refs->blackFirst->gameObject());

    // The tap enters the field as a player would; the text is then replaced directly, and
    // endEdit() closes the edit before the start.
    tap(refs->games->gameObject());
    refs->games->setText("3");
    refs->games->endEdit();
    // Registers white's player under the name picked above, which is what makes velaMasterPlayer 1
    // after the start.
    settings().setString("velaActive", "Joueur 2");
    tap(refs->start);
    // Loading takes some frames, so the loop waits for up to 30 of them, 0.6 s of game time, and
    // the assertion after it reports a scene that never came.
    for (int i = 0; i < 30 && !eng.scenes().isLoaded("MICROCOSMOS"); ++i) frame();
    ASSERT_TRUE(eng.scenes().isLoaded("MICROCOSMOS"));
    frames(3);

    EXPECT_EQ(GameDescriptor::getInstance().whiteSprite, "microcosmos_pawn_leaf");
    EXPECT_EQ(GameDescriptor::getInstance().blackSprite, "microcosmos_pawn_snail");
    settings().reload();  // what was saved
    EXPECT_EQ(settings().getString("nameJWhite"), "Joueur 2");
    EXPECT_EQ(settings().getString("nameJBlack"), "Glutton(AI)");
    EXPECT_EQ(settings().getInt("playerMain"), 2);
    EXPECT_EQ(settings().getInt("NbManches"), 3);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(settings().getInt("isOnline", -1), 0);
    // The computer wakes for black, and white is vela master.
    GameObject* glutton = eng.scenes().find("Glutton(AI)");
    ASSERT_NE(glutton, nullptr);
    EXPECT_TRUE(glutton->activeInHierarchy());
    EXPECT_EQ(Board4::getInstance().velaMasterPlayer, 1);
}

TEST_F(LauncherScene, TheOtherSlotsPlayerIsMarkedAndARefusedPickKeepsTheListOpen) {
    load();
    pickName(refs->name1, "Joueur 1");
    EXPECT_EQ(slotName(1), "Joueur 1");
    tap(refs->name2);
    settle();
    GameObject* taken = entry("Joueur 1");
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->findChild("NotAvailable")->activeSelf());
    tap(*taken);
    settle();
    EXPECT_TRUE(shown(refs->nameDialog));
    EXPECT_EQ(slotName(2), "");
    // The refused pick left the list open, so the next entry is tapped without opening it again.
    tap(*entry("CareFree(AI)"));
    settle();
    EXPECT_FALSE(shown(refs->nameDialog));
    EXPECT_EQ(slotName(2), "CareFree(AI)");

    // Against a computer, slot 1 takes another person but not a second computer.
    tap(refs->name1);
    settle();
    tap(*entry("Traveller(AI)"));
    settle();
    EXPECT_TRUE(shown(refs->nameDialog));
    EXPECT_EQ(slotName(1), "Joueur 1");
    tap(*entry("Joueur 2"));
    settle();
    EXPECT_FALSE(shown(refs->nameDialog));
    EXPECT_EQ(slotName(1), "Joueur 2");
    tap(refs->name1);
    settle();
    // Closing the list without a pick is also a way out.
    tap(refs->closeNames);
    settle();
    EXPECT_FALSE(shown(refs->nameDialog));
}

// Black's player chosen before white's, a person or a computer character:
// white's list must still take a person (and refuse a second computer).
TEST_F(LauncherScene, PickingBlackFirstLeavesWhitesListWorking) {
    for (const std::string black : {"Joueur 1", "Glutton(AI)", "Master(AI)"}) {
        SCOPED_TRACE(black);
        // Names picked in one round are stored, so each round starts from empty settings and a
        // fresh scene; otherwise white's slot would not be empty.
        settings().deleteAll();
        load();
        pickName(refs->name2, black);
        EXPECT_EQ(slotName(2), black);
        EXPECT_FALSE(shown(refs->nameDialog));
        // The refusal only arises when black is a computer; for "Joueur 1" a computer as white
        // would be accepted, so this part is skipped.
        if (black != "Joueur 1") {
            tap(refs->name1);
            settle();
            reveal(*entry("Mixed(AI)"));
            tap(*entry("Mixed(AI)"));
            settle();
            EXPECT_TRUE(shown(refs->nameDialog)) << "two computer sides";
            EXPECT_EQ(slotName(1), "");
            // pickName() starts by tapping the slot's button, so the list left open by the refusal
            // is closed first.
            tap(refs->closeNames);
            settle();
        }
        pickName(refs->name1, "Joueur 2");
        EXPECT_EQ(slotName(1), "Joueur 2");
        EXPECT_FALSE(shown(refs->nameDialog));
        settings().reload();
        // The two slots are stored as soon as they are picked, under nameJ1 and nameJ2; the whole
        // set-up test reads nameJWhite and nameJBlack after the game has started.
        EXPECT_EQ(settings().getString("nameJ1"), "Joueur 2");
        EXPECT_EQ(settings().getString("nameJ2"), black);
    }
}

// The master's strength shows on the card of its side only, follows the
// stored value (a damaged one shows as medium) and reaches the game.
TEST_F(LauncherScene, TheMastersStrengthIsChosenOnItsCardAndReachesTheGame) {
    load();
    // The first toggle stands for its whole row; index 0 is easy, 1 medium and 2 strong.
    auto rowShown = [](const std::array<engine::Ref<engine::Toggle>, 3>& t) {
        return t[0]->gameObject().activeInHierarchy();
    };
    EXPECT_FALSE(rowShown(refs->strength1));
    EXPECT_FALSE(rowShown(refs->strength2));
    pickName(refs->name1, "Joueur 1");
    pickName(refs->name2, "Master(AI)");
    EXPECT_EQ(slotName(2), "Master(AI)");
    EXPECT_FALSE(rowShown(refs->strength1));
    ASSERT_TRUE(rowShown(refs->strength2));
    EXPECT_TRUE(refs->strength2[1]->isOn()) << "medium until one is chosen";
    // The captions are localized.
    EXPECT_EQ(refs->strength2[0]
                  ->gameObject()
                  .findChild("Off/Text")
                  ->getComponent<engine::Text>()
                  ->text(),
              "Facile");
    tap(refs->strength2[2]->gameObject());
    frame();
    settings().reload();
    EXPECT_EQ(settings().getString("masterStrength"), "strong");
    EXPECT_TRUE(refs->strength2[2]->isOn());
    EXPECT_FALSE(refs->strength2[1]->isOn());
    // Written straight to the settings, past the toggles, to show that the card reads the value
    // again in a frame and falls back to medium for a word it doesn't know.
    settings().setString("masterStrength", "fortissimo");
    frame();
    EXPECT_TRUE(refs->strength2[1]->isOn());
    // Going through easy first and ending on strong replaces the damaged value and leaves the
    // strength that the game is checked for below.
    tap(refs->strength2[0]->gameObject());
    frame();
    tap(refs->strength2[2]->gameObject());
    frame();

    tap(refs->start);
    // No theme was picked and the settings started empty, so the game opens in SIMPLEWOOD.
    for (int i = 0; i < 30 && !eng.scenes().isLoaded("SIMPLEWOOD"); ++i) frame();
    ASSERT_TRUE(eng.scenes().isLoaded("SIMPLEWOOD"));
    frames(3);
    // The true argument lets the search find inactive objects too, so a master that was not woken
    // fails the activity check below, not the null check.
    auto* master = eng.world().findComponent<MasterPlayer>(true);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->gameObject().activeInHierarchy());
    EXPECT_EQ(master->IAColor, 2);
    EXPECT_EQ(master->strength, MasterStrength::Strong);
    // Leave before it thinks long: the scene unloads it.
    eng.world().clear();
}

// A person named for the master's slot hides the choice again.
TEST_F(LauncherScene, TheStrengthChoiceGoesWithTheMaster) {
    load();
    pickName(refs->name1, "Master(AI)");
    EXPECT_TRUE(refs->strength1[0]->gameObject().activeInHierarchy());
    pickName(refs->name1, "Joueur 1");
    EXPECT_FALSE(refs->strength1[0]->gameObject().activeInHierarchy());
}

TEST_F(LauncherScene, ThePawnListShowsTheThemesPawnsAndBlocksTheOtherSlotsOne) {
    // Stored before load(), so the scene comes up with this theme already chosen.
    settings().setString("miniName", "SWEETCANDY");
    load();
    tap(refs->pawns2);
    settle();
    ASSERT_TRUE(shown(refs->pawnDialog));
    std::vector<std::string> sprites;
    for (const auto& b : refs->pawnButtons)
        sprites.push_back(b->gameObject().getComponent<NotifyPawnNumber>()->sender->sprite);
    EXPECT_EQ(sprites, (std::vector<std::string>{
                           "sweetcandy_pawn_mint", "sweetcandy_pawn_cherry",
                           "sweetcandy_pawn_lemon", "sweetcandy_pawn_blueberry",
                           "sweetcandy_pawn_licorice", "sweetcandy_pawn_marshmallow"}));
    engine::Button* mint = pawnShowing("sweetcandy_pawn_mint");  // slot 1's
    EXPECT_FALSE(mint->interactable);
    EXPECT_TRUE(
        pawnShowing("sweetcandy_pawn_cherry")->gameObject().findChild("Chosen")->activeSelf());
    tap(mint->gameObject());
    // The blocked button wrote nothing. The key is still empty although cherry is marked for slot
    // 2, so a default pawn is shown without being stored.
    EXPECT_EQ(settings().getString("PawnJoueur2"), "");
    // The choice is stored and the mark moves at the tap itself, while the dialog is still open.
    tap(pawnShowing("sweetcandy_pawn_licorice")->gameObject());
    EXPECT_EQ(settings().getString("PawnJoueur2"), "sweetcandy_pawn_licorice");
    EXPECT_TRUE(
        pawnShowing("sweetcandy_pawn_licorice")->gameObject().findChild("Chosen")->activeSelf());
    EXPECT_FALSE(
        pawnShowing("sweetcandy_pawn_cherry")->gameObject().findChild("Chosen")->activeSelf());
}

TEST_F(LauncherScene, ProfilesAddedOrDeletedAreTheNamesTheListOffers) {
    load();
    tap(refs->profiles);
    settle();
    ASSERT_TRUE(shown(refs->profilesPage));
    refs->newName->setText("Fara");
    tap(refs->addProfile);
    EXPECT_EQ(refs->newName->text(), "") << "ready for the next name";
    // The semicolon separates names in the stored list, so "Soa;Rija" would read back as two
    // players; it is refused with a hint.
    refs->newName->setText("Soa;Rija");
    tap(refs->addProfile);
    EXPECT_TRUE(shown(refs->separatorHint));
    EXPECT_EQ(refs->newName->text(), "Soa;Rija") << "kept for correcting";
    settings().reload();
    // Each name is followed by its separator, the last one too, and the refused name left no
    // trace.
    EXPECT_EQ(settings().getString("profils"), "Joueur 1;Joueur 2;Fara;");
    // Rows follow the stored order, so the first one is "Joueur 1", the name absent from the list
    // checked at the end.
    GameObject* first = refs->profileRows->children().front();
    tap(*first->findChild("Delete"));
    settle();
    tap(refs->profilesBack);
    settle();
    EXPECT_FALSE(shown(refs->profilesPage));

    tap(refs->name1);
    settle();
    // Persons come first in stored order, then the six computer characters. The exact comparison
    // also catches a duplicate or a leftover entry.
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"Joueur 2", "Fara", "CareFree(AI)",
                                                      "Glutton(AI)", "Traveller(AI)",
                                                      "Conqueror(AI)", "Mixed(AI)", "Master(AI)"}));
}

TEST_F(LauncherScene, TheVelaRegistrationIsShownAndCleared) {
    settings().setString("velaActive", "Soa");
    load();
    EXPECT_EQ(refs->velaShown->text(), "Soa");
    EXPECT_TRUE(refs->clearVela->interactable);
    tap(refs->clearVela);
    frame();
    settings().reload();
    // Clearing doesn't empty the key: it stores "Riatra", which the page shows as "Personne" and
    // which disables the clear button.
    EXPECT_EQ(settings().getString("velaActive"), "Riatra");
    EXPECT_EQ(refs->velaShown->text(), "Personne");
    EXPECT_FALSE(refs->clearVela->interactable);
    // "VELA" is another stored word with its own caption, whereas a name such as "Soa" is shown as
    // it stands. The frame after it lets the page pick up the change.
    settings().setString("velaActive", "VELA");
    frame();
    EXPECT_EQ(refs->velaShown->text(), "Le premier joueur");
}

}  // namespace
