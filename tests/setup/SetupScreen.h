/*
 * Builds a whole set-up screen in code and gives tests the pointers and helpers to work it by
 * clicks. The constructor points the global settings, random source and game descriptor at a known
 * state, then build() wires a hidden tree of objects. A test calls open() first, then openNames()
 * or openPawns() to choose a slot and show a list, and clicks an entry. The choices meet in the
 * two previews and name texts, which the launcher and the first-player hand-over share. saved()
 * then tells what reached the settings file.
 */
#pragma once
// A set-up screen as a scene would hold it, on a full-screen canvas with a
// pointer router, a temporary settings file and a capture of the log. Built
// hidden; open() shows it. Lists are laid out on the canvas so a click at an
// element's centre reaches it (centreOf).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_view/GameDescriptor.h"
#include "board_view/Pion.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Selectable.h"
#include "setup/EnvoyerNum.h"
#include "setup/Launcher.h"
#include "setup/LoadingChoixPion.h"
#include "setup/NotifyName.h"
#include "setup/NotifyPawnNumber.h"
#include "setup/NumPlayerSave.h"
#include "setup/SelectBoard.h"
#include "setup/SetPlayers.h"
#include "setup/TextChoixJoueurMgr.h"
#include "tests/engine/ui/UiFixture.h"

// The raw pointers below do not own anything: they refer to objects in the engine's world and are
// good until the destructor clears it.
class SetupScreen : public UiFixture {
protected:
    using GameObject = engine::GameObject;

    // As a member it exists before the constructor body runs, so messages logged during build()
    // are captured too.
    engine::LogCapture log;
    // The process id separates test programs running side by side, and the object's address
    // separates fixtures alive at once in one process.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("quillon-setup-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".json");

    GameObject* screen = nullptr;
    NumPlayerSave* slot = nullptr;
    Launcher* launcher = nullptr;
    engine::Image* preview1 = nullptr;
    engine::Image* preview2 = nullptr;
    engine::Image* miniature = nullptr;
    engine::Text* name1 = nullptr;
    engine::Text* name2 = nullptr;
    EnvoyerNum* slotButtons = nullptr;

    GameObject* nameList = nullptr;  // the player list, hidden until a slot asks for it
    // Keyed by the text shown on the entry, such as "Soa" or "Master(AI)".
    std::map<std::string, NotifyName*> entries;

    GameObject* pawnList = nullptr;
    LoadingChoixPion* pawnLoader = nullptr;
    // In the same order as pawnLoader->gopion, so index i means the same button in both.
    std::vector<NotifyPawnNumber*> pawnButtons;

    GameObject* themeDialog = nullptr;  // "ChoixBoardDialog"
    std::map<std::string, SelectBoard*> thumbnails;

    SetPlayers* players = nullptr;
    engine::Toggle* whiteFirst = nullptr;
    engine::Toggle* blackFirst = nullptr;

    SetupScreen() {
        // The settings are redirected before anything is built, so no component can read or write
        // the user's real file. The fixed seed makes random choices repeat from run to run.
        engine::Settings::useFile(file);
        engine::Random::global().seed(7);
        // The descriptor is a singleton and outlives each fixture, so sprites left by an earlier
        // test would show up in this one.
        GameDescriptor::getInstance().whiteSprite.clear();
        GameDescriptor::getInstance().blackSprite.clear();
        build();
    }
    ~SetupScreen() override {
        // The world goes first: its callbacks hold this fixture, whose members are still alive
        // here. Removing the file afterwards also catches anything written while the objects were
        // torn down.
        eng.world().clear();
        std::filesystem::remove(file);
    }

    engine::Settings& settings() { return engine::Settings::instance(); }
    // A stored value as the file holds it (unsaved changes dropped).
    std::string saved(const char* key) {
        // The reload changes the shared settings, not just this answer: unsaved values are gone
        // for the rest of the test as well.
        settings().reload();
        return settings().getString(key);
    }
    void open() {
        screen->setActive(true);
        frame();
    }
    // The slot button, then the player list as it shows once marked.
    void openNames(int forSlot) {
        // A slot other than 1 or 2 presses no button, so the list opens with whatever slot was
        // chosen before.
        if (forSlot == 1) slotButtons->EnvoyerNumJoueur1();
        if (forSlot == 2) slotButtons->EnvoyerNumJoueur2();
        // Switching off and on again gives a fresh activation even if the list was already
        // showing.
        nameList->setActive(false);
        nameList->setActive(true);
        // The time is taken after activation, since the delay counts from there. Frames of 0.02
        // then run until it has passed, with 0.001 added so that rounding cannot stop the loop
        // just short of it.
        const double until = eng.time().time() + NotifyName::kOpenDelay;
        while (eng.time().time() < until + 0.001) frame(0.02);
    }
    // Works like openNames(), but one frame is enough because no opening delay is waited for.
    void openPawns(int forSlot) {
        if (forSlot == 1) slotButtons->EnvoyerNumJoueur1();
        if (forSlot == 2) slotButtons->EnvoyerNumJoueur2();
        pawnList->setActive(false);
        pawnList->setActive(true);
        frame();
    }
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: x values of 152 and
    // 248 give 200. The object must have a RectTransform, as the result is not checked.
    engine::Vec2 centreOf(const GameObject& o) const {
        engine::Vec2 corners[4];
        o.getComponent<engine::RectTransform>()->worldCorners(corners);
        return (corners[0] + corners[2]) * 0.5f;
    }
    void clickOn(const GameObject& o) { click(centreOf(o)); }
    // Compares the pictures the buttons show now, so call it after openPawns(). The first match
    // wins, and null means no button shows that sprite.
    NotifyPawnNumber* pawnButtonShowing(const std::string& sprite) const {
        for (NotifyPawnNumber* b : pawnButtons)
            if (b->sender->sprite == sprite) return b;
        return nullptr;
    }

    static constexpr const char* kPeople[] = {"Rija", "Soa", "Fara"};

private:
    // A container over the whole canvas.
    GameObject& layer(const std::string& name, GameObject& parent) {
        GameObject& o = GameObject::create(name, &parent);
        o.addComponent<engine::RectTransform>().stretch();
        return o;
    }
    engine::Text& text(const std::string& name, GameObject& parent, const std::string& shown = "") {
        GameObject& o = GameObject::create(name, &parent);
        o.addComponent<engine::RectTransform>().stretch();
        engine::Text& t = o.addComponent<engine::Text>();
        t.setText(shown);
        return t;
    }

    void build() {
        screen = &layer("Setup", *canvas);
        // Hidden before any component is added, so the pointers set below are in place by the time
        // open() activates the tree.
        screen->setActive(false);
        slot = &screen->addComponent<NumPlayerSave>();

        // The summary: previews, miniature, names.
        preview1 = box("Preview1", -700, 300, 96, 96, screen).getComponent<engine::Image>();
        preview2 = box("Preview2", 700, 300, 96, 96, screen).getComponent<engine::Image>();
        miniature = box("Miniature", 0, 300, 320, 180, screen).getComponent<engine::Image>();
        name1 = &text("NameText1", *screen);
        name2 = &text("NameText2", *screen);
        launcher = &screen->addComponent<Launcher>();
        // The same preview images are handed to the pawn buttons and to SetPlayers further down. A
        // pawn picked in the list is thus seen by all of them without copying.
        launcher->receiverPlayer1 = preview1;
        launcher->receiverPlayer2 = preview2;
        launcher->boardMini = miniature;
        launcher->label1AModifier = name1;
        launcher->label2AModifier = name2;
        launcher->pawns = &screen->addComponent<Pion>();
        slotButtons = &screen->addComponent<EnvoyerNum>();

        // The player list: three people, the five characters and the master.
        nameList = &layer("NameList", *screen);
        nameList->setActive(false);
        std::vector<std::string> names(std::begin(kPeople), std::end(kPeople));
        for (const char* c : {"CareFree(AI)", "Glutton(AI)", "Traveller(AI)", "Conqueror(AI)",
                              "Mixed(AI)", "Master(AI)"})
            names.push_back(c);
        // The nine entries run from y = 400 down to -400. At 96 high and 100 apart they never
        // overlap, so a click at a centre has one possible target.
        float y = 400;
        for (const std::string& n : names) {
            GameObject& entry = box(n, -300, y, 400, 96, nameList);
            y -= 100;
            entry.addComponent<engine::Button>();
            GameObject& label = GameObject::create("Label", &entry);
            label.addComponent<engine::RectTransform>().stretch();
            auto& shown = label.addComponent<engine::Text>();
            shown.setText(n);
            GameObject& icon = GameObject::create("Icon", &label);
            icon.addComponent<engine::RectTransform>();
            // The icon and the two images below lie on top of the entry; as click targets they
            // could take the press meant for its button.
            icon.addComponent<engine::Image>().raycastTarget = false;
            GameObject& selected = GameObject::create("Selected", &entry);
            selected.addComponent<engine::RectTransform>();
            auto& selectImg = selected.addComponent<engine::Image>();
            selectImg.raycastTarget = false;
            GameObject& mark = GameObject::create("NotAvailable", &entry);
            mark.addComponent<engine::RectTransform>();
            auto& markImg = mark.addComponent<engine::Image>();
            markImg.raycastTarget = false;
            mark.setActive(false);
            auto& feedback = entry.addComponent<TextChoixJoueurMgr>();
            feedback.selectImg = &selectImg;
            auto& notify = entry.addComponent<NotifyName>();
            notify.itemText = &shown;
            notify.textChoixjoueurMgr = &feedback;
            notify.icoNotDispo = &markImg;
            // Capturing the reference binds to the component itself, not to the loop variable, so
            // it stays good after this round. Button and component sit on the same entry and go
            // together. The handle is released because nothing here keeps it.
            entry.getComponent<engine::Button>()
                ->onClick.subscribe([&notify] { notify.SetNamePlayer(); })
                .release();
            entries[n] = &notify;
        }

        // The pawn list: six buttons, given their pictures when it opens.
        pawnList = &layer("PawnList", *screen);
        pawnList->setActive(false);
        pawnList->addComponent<Pion>();
        pawnLoader = &pawnList->addComponent<LoadingChoixPion>();
        for (int i = 0; i < 6; ++i) {
            // Centres run from x = 200 to 750 in steps of 110, which leaves 14 between neighbours.
            GameObject& b = box("Pawn" + std::to_string(i), 200 + 110 * i, -300, 96, 96, pawnList);
            b.addComponent<engine::Button>();
            auto& notify = b.addComponent<NotifyPawnNumber>();
            // Each button gets both previews because the slot is only chosen later, when a slot
            // button is pressed.
            notify.receiverSpriteJ1 = preview1;
            notify.receiverSpriteJ2 = preview2;
            notify.sender = b.getComponent<engine::Image>();
            b.getComponent<engine::Button>()
                ->onClick.subscribe([&notify] { notify.SetPawnSprite(); })
                .release();
            pawnLoader->gopion.emplace_back(b.getComponent<engine::Image>());
            pawnButtons.push_back(&notify);
        }

        // The theme dialog: the four miniatures and the further-themes one.
        themeDialog = &layer(SelectBoard::kDialogName, *screen);
        themeDialog->setActive(false);
        // The five thumbnails are centred at -600, -350, -100, 150 and 400, each 200 wide with a
        // gap of 50.
        float x = -600;
        for (const char* theme :
             {"SIMPLEWOOD", "MICROCOSMOS", "OLDPAPER", "SWEETCANDY", "boardMore"}) {
            GameObject& t = box(std::string("Thumb") + theme, x, -100, 200, 110, themeDialog);
            x += 250;
            t.getComponent<engine::Image>()->sprite = theme;
            t.addComponent<engine::Button>();
            auto& select = t.addComponent<SelectBoard>();
            t.getComponent<engine::Button>()
                ->onClick.subscribe([&select] { select.SetBoardSelected(); })
                .release();
            thumbnails[theme] = &select;
        }

        // The first-player toggles and the hand-over.
        GameObject& toggles = layer("FirstPlayer", *screen);
        auto& group = toggles.addComponent<engine::ToggleGroup>();
        whiteFirst =
            &box("WhiteFirst", -200, -450, 96, 96, &toggles).addComponent<engine::Toggle>();
        blackFirst = &box("BlackFirst", 200, -450, 96, 96, &toggles).addComponent<engine::Toggle>();
        whiteFirst->setGroup(&group);
        blackFirst->setGroup(&group);
        // White starts as the chosen side. It is set without notification so that building the
        // screen does not count as a player's choice.
        whiteFirst->setIsOnWithoutNotify(true);
        players = &toggles.addComponent<SetPlayers>();
        players->toggle1 = whiteFirst;
        players->toggle2 = blackFirst;
        players->player1pion = preview1;
        players->player2pion = preview2;
        players->joueur1 = name1;
        players->joueur2 = name2;
        for (engine::Toggle* t : {whiteFirst, blackFirst})
            t->onValueChanged
                .subscribe([this](bool on) {
                    // A switch turns one toggle on and the other off; acting on the "on" alone
                    // runs mainPlayer() once for it.
                    if (on) players->mainPlayer();
                })
                .release();
    }
};
