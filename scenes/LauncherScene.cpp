/*
 * Builds the screen where a local game is prepared: two players' cards, the board theme and the
 * series, the dialogs that fill them, and a page of stored profiles. The component methods at the
 * top keep lists, labels and marks in step with the current choices, on enabling or once a frame;
 * the builders below create the objects and wire them together. A card's button first records
 * which player is being edited in the shared NumPlayerSave and then opens a dialog that works on
 * that slot. The frame comes first, then the set-up page the dialogs refer to, and the profiles
 * page last, as it hands its store to the finished player list.
 */
#include "scenes/LauncherScene.h"

#include <array>
#include <string>
#include <utility>

#include "ai/AICharacters.h"
#include "ai/master/MasterPlayer.h"
#include "board_view/Pion.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "localization/GameInit.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "profiles/DynamicScrollViewProfils.h"
#include "profiles/PersitanceChecker.h"
#include "profiles/SupprList.h"
#include "rules/VelaRegistration.h"
#include "scenes/FitText.h"
#include "scenes/MenuKit.h"
#include "scenes/UiKit.h"
#include "screens/ClickBinding.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenAnimator.h"
#include "screens/UIScreenManager.h"
#include "setup/EnvoyerNum.h"
#include "setup/Launcher.h"
#include "setup/LoadingChoixPion.h"
#include "setup/MasterStrengthChoice.h"
#include "setup/NotifyName.h"
#include "setup/NotifyPawnNumber.h"
#include "setup/NumPlayerSave.h"
#include "setup/RegisterVela.h"
#include "setup/RoundOne.h"
#include "setup/SceneButtons.h"
#include "setup/SceneGameLaucher.h"
#include "setup/SelectBoard.h"
#include "setup/SetPlayers.h"
#include "setup/TextChoixJoueurMgr.h"

using namespace engine;

// ---- Glue components ---------------------------------------------------------

std::vector<std::string> PlayerListFiller::names() const {
    std::vector<std::string> out;
    // The stored profiles come first, then the computer characters, then the master. Without a
    // store the list still offers the computer's names.
    if (const PersitanceChecker* s = store.get()) out = s->names();
    for (std::string_view c : AICharacters::kNames) out.emplace_back(c);
    out.emplace_back(MasterPlayer::kName);
    return out;
}

// Runs at each enabling and builds the list afresh, so profiles added or deleted since the last
// opening are taken into account.
void PlayerListFiller::onEnable() {
    GameObject* list = content.get();
    const GameObject* templ = entryTemplate.get();
    if (!list || !templ) {
        Log::error("PlayerListFiller on " + name() + ": no list or entry template");
        return;
    }
    // Comes before names() is read: the store sits on the profiles page, which is built inactive,
    // so nothing here can count on that page having been opened first.
    if (PersitanceChecker* s = store.get()) s->Initialize();
    // Goes through a copy of the child list, because destroying entries may change the original
    // during the loop. Each old entry is hidden first, so it cannot appear beside the new ones
    // whenever its destruction takes effect.
    for (GameObject* old : std::vector(list->children())) {
        old->setActive(false);
        old->destroy();
    }
    for (const std::string& n : names()) {
        // The template is inactive, so its copy can be given its name and text before it is
        // switched on below.
        GameObject& entry = GameObject::instantiate(*templ, list);
        entry.setName(n);
        if (NotifyName* notify = entry.getComponent<NotifyName>())
            if (Text* shown = notify->itemText.get()) shown->setText(n);
        entry.setActive(true);
    }
}

void NameEntryPick::onEnable() {
    Button* button = gameObject().getComponent<Button>();
    if (!button) return;
    // The click is subscribed here and dropped in onDisable, so a disabled entry does not react
    // and the captured this is not used after it.
    click_ = button->onClick.subscribe([this] {
        NotifyName* entry = gameObject().getComponent<NotifyName>();
        if (!entry) return;
        entry->SetNamePlayer();
        const int slot = entry->numPlayer;
        // The label of the slot being filled: 1 is white's, 2 is black's, and any other number
        // gives none, which keeps the dialog open.
        const Text* own = (slot == 1   ? entry->label1AModifier
                           : slot == 2 ? entry->label2AModifier
                                       : Ref<Text>())
                              .get();
        // Whether the pick was accepted is read from the result: the dialog closes only when the
        // slot's label now shows this entry's name. A pick that did not reach the label leaves the
        // list open for another choice.
        if (own && own->text() == entry->nameplayer)
            if (UIDialogManager* d = dialogs.get()) d->HideDialog();
    });
}

void NameEntryPick::onDisable() {
    click_.reset();
}

void DeleteRowButton::onEnable() {
    Button* button = gameObject().getComponent<Button>();
    if (!button) return;
    // The row is looked up among the parents at the press, so one template button serves every
    // copied row without being wired to it. Outside a SupprList the press does nothing.
    click_ = button->onClick.subscribe([this] {
        if (SupprList* row = gameObject().getComponentInParent<SupprList>()) row->Supprimer();
    });
}

void DeleteRowButton::onDisable() {
    click_.reset();
}

void ShowWhileEmpty::lateUpdate() {
    const Text* t = watched.get();
    GameObject* o = shown.get();
    if (!t || !o) return;
    const bool show = t->text().empty();
    // Switches the object only when its state really changes, so an unchanged text does not toggle
    // it each frame.
    if (o->activeSelf() != show) o->setActive(show);
}

void VelaRegistrationLabel::lateUpdate() {
    const std::string stored = VelaRegistration::stored();
    // Decided before the main-player test, since it also governs the clear button: with nobody
    // registered there is nothing to clear.
    const bool nobody = VelaRegistration::namesNobody(stored);
    // A stored value that stands for neither nobody nor the main player is shown as it is,
    // untranslated.
    std::string shown = stored;
    if (nobody)
        shown = TextLocalization::Get("VELA_NONE");
    else if (VelaRegistration::namesMainPlayer(stored))
        shown = TextLocalization::Get("SETUP_VELA_MAIN");
    // The caption is worked out every frame, so it follows both a new registration and a change of
    // language, but the text is set only when it differs.
    if (Text* t = label.get(); t && t->text() != shown) t->setText(shown);
    if (Button* b = clear.get()) b->interactable = !nobody;
}

void ThemeNameLabel::lateUpdate() {
    const std::string theme(
        Launcher::shownTheme(Settings::instance().getString(Launcher::KEY_GAMETHEME)));
    // The theme's name completes the text key: OLDPAPER gives THEME_OLDPAPER, so each theme needs
    // an entry of that form in the texts.
    const std::string shown = TextLocalization::Get("THEME_" + theme);
    if (Text* t = label.get(); t && t->text() != shown) t->setText(shown);
}

// Compares each pawn button's picture with the two previews on the cards. The previews are the
// only record used, so a pick shows in the list at the next pass with no message between the two.
void PawnChoiceMarks::lateUpdate() {
    const NumPlayerSave* s = slot.get();
    // Without a slot, or with a number other than 1 and 2, both previews are null: nothing is
    // marked or barred, and the line naming the player is empty.
    const int which = s ? s->NumPlayer() : 0;
    const Image* own = (which == 1 ? preview1 : which == 2 ? preview2 : Ref<Image>()).get();
    // The other player's preview, crossed over from the line above: editing slot 1 bars what
    // preview2 shows, editing slot 2 what preview1 shows.
    const Image* other = (which == 1 ? preview2 : which == 2 ? preview1 : Ref<Image>()).get();
    for (const Ref<NotifyPawnNumber>& b : buttons) {
        NotifyPawnNumber* pawn = b.get();
        Image* picture = pawn ? pawn->sender.get() : nullptr;
        if (!picture) continue;
        const bool taken = other && other->sprite == picture->sprite;
        const bool mine = own && own->sprite == picture->sprite;
        if (auto* button = pawn->gameObject().getComponent<Button>()) button->interactable = !taken;
        // A barred set is drawn at an alpha of 90 out of 255, about a third, and gets its full
        // opacity back as soon as the other player holds a different one.
        picture->color = taken ? Color{255, 255, 255, 90} : Color{255, 255, 255, 255};
        // Found by the name pawnChoice gives it; renaming the child there would silently end the
        // marking.
        if (GameObject* chosen = pawn->gameObject().findChild("Chosen"))
            if (chosen->activeSelf() != mine) chosen->setActive(mine);
    }
    if (Text* t = whose.get()) {
        const std::string shown = which == 2   ? TextLocalization::Get("SETUP_BLACK_PLAYER")
                                  : which == 1 ? TextLocalization::Get("SETUP_WHITE_PLAYER")
                                               : std::string();
        if (t->text() != shown) t->setText(shown);
    }
}

void ThemeChoiceMarks::lateUpdate() {
    const std::string_view theme =
        Launcher::shownTheme(Settings::instance().getString(Launcher::KEY_GAMETHEME));
    for (const Ref<SelectBoard>& t : thumbnails) {
        SelectBoard* thumb = t.get();
        const Image* picture = thumb ? thumb->gameObject().getComponent<Image>() : nullptr;
        // The light is a sibling of the thumbnail, not its child, so it is looked up through the
        // parent made in themeChoice.
        GameObject* chosen = thumb ? thumb->gameObject().parent()->findChild("Chosen") : nullptr;
        if (!picture || !chosen) continue;
        // Works because the thumbnail's sprite is named exactly as its theme.
        const bool on = picture->sprite == theme;
        if (chosen->activeSelf() != on) chosen->setActive(on);
    }
}

// ---- The scene -----------------------------------------------------------------

namespace {

// Each name serves as the picture's sprite, as part of the object's name and as the end of the
// THEME_ text key, so the spelling has to match in all of them. The order is the order from left
// to right in the theme list.
constexpr std::array<const char*, 4> kThemes{"SIMPLEWOOD", "MICROCOSMOS", "OLDPAPER", "SWEETCANDY"};

using menukit::card;
using menukit::heading;
using menukit::localize;
using menukit::muted;

// The sprite is left unset: the previews, the miniature and the pawn pictures are handed to other
// components instead of being given a picture here.
Image& picture(const std::string& name, GameObject& parent, float x, float y, float w, float h) {
    GameObject& o = uikit::element(name, parent, x, y, w, h);
    auto& img = o.addComponent<Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;
    return img;
}

// A page of the manager, with the shared page motion.
GameObject& page(const std::string& name, GameObject& screens) {
    GameObject& p = GameObject::create(name, &screens);
    p.addComponent<RectTransform>().stretch();
    p.addComponent<UIScreen>();
    addPanelMotion(p, PanelMotion::Page);
    return p;
}

// A dialog panel: a dimming backdrop that takes stray clicks, and its window.
GameObject& dialogWindow(const std::string& name, GameObject& dialogs, float x, float y, float w,
                         float h, GameObject*& panelOut) {
    // Two nested objects: the outer one fills the screen, dims what is behind it and is the one to
    // show and hide; the inner window holds the contents. The window is returned and the outer
    // object goes out through panelOut.
    GameObject& d = GameObject::create(name, &dialogs);
    d.addComponent<RectTransform>().stretch();
    d.addComponent<Image>().color = {6, 8, 14, 170};
    d.addComponent<DialogClicOutside>();
    addPanelMotion(d, PanelMotion::Dialog);
    GameObject& window = uikit::element("Window", d, x, y, w, h);
    uikit::panel(window, uikit::palette().panel, 40).shaded = true;
    panelOut = &d;
    return window;
}

// Pointers to one card's widgets, collected while the scene is built. The scene's objects own
// them; whatever needs them later keeps its own reference.
struct Slot {
    Button* name = nullptr;
    Text* nameText = nullptr;
    Image* preview = nullptr;
    Button* pawns = nullptr;
    Toggle* first = nullptr;
    std::array<Toggle*, 3> strength{};  // the master's: easy, medium, strong
};

// The master's strength, under the name while the slot holds it.
// Full touch height between the name and the first-player row; the
// captions take nearly the whole segment, so "Antonony" keeps one line.
void masterStrengthRow(GameObject& c, int number, Slot& s) {
    GameObject& strength =
        uikit::element("MasterStrength", c, 272, 232, 500, uikit::kControlHeight);
    auto& levels = strength.addComponent<ToggleGroup>();
    constexpr std::array<const char*, 3> kLevelKeys{"SETUP_MASTER_EASY", "SETUP_MASTER_MEDIUM",
                                                    "SETUP_MASTER_STRONG"};
    // Three segments and two gaps fill the row exactly: 3 * 164 + 2 * 4 = 500.
    constexpr float kSegment = 164, kSegmentGap = 4;
    for (std::size_t i = 0; i < kLevelKeys.size(); ++i) {
        Toggle& t = uikit::segment(kLevelKeys[i], strength,
                                   static_cast<float>(i) * (kSegment + kSegmentGap), 0, kSegment,
                                   kLevelKeys[i], levels);
        // A segment has one caption for its off state and one for its on state, and both need the
        // tighter margin and the translation, or the text would change on selection.
        for (const char* part : {"Off/Text", "On/Text"})
            if (GameObject* label = t.gameObject().findChild(part)) {
                label->getComponent<RectTransform>()->sizeDelta.x = -8;
                localize(*label->getComponent<Text>());
            }
        s.strength[i] = &t;
    }
    // Placed on the card rather than on the row, because the row is the object it is given to show
    // and hide and starts out inactive.
    auto& choice = c.addComponent<MasterStrengthChoice>();
    // The setting that holds this card's chosen name, so each card's row depends on its own
    // player.
    choice.slotKey =
        number == 1 ? Launcher::KEY_PLAYER_NAME_SELECT_1 : Launcher::KEY_PLAYER_NAME_SELECT_2;
    choice.row = &strength;
    for (std::size_t i = 0; i < s.strength.size(); ++i) choice.toggles[i] = s.strength[i];
    strength.setActive(false);
}

// One player's card: header, pawn preview, name and pawn buttons, first-player check.
Slot playerCard(GameObject& pageObject, int number, float x, ToggleGroup& group) {
    const uikit::Palette& p = uikit::palette();
    GameObject& c = card(number == 1 ? "WhiteCard" : "BlackCard", pageObject, x, 176, 820, 440);
    Slot s;
    // The side's colour beside its title.
    GameObject& dot = uikit::element("Side", c, 48, 40, 40, 40);
    uikit::panel(dot, number == 1 ? Color{246, 240, 228, 255} : Color{20, 20, 24, 255}, 20)
        .raycastTarget = false;
    heading("Title", c, 108, 28, 664, number == 1 ? "SETUP_WHITE_PLAYER" : "SETUP_BLACK_PLAYER");

    GameObject& well = uikit::element("PawnWell", c, 48, 112, 180, 180);
    // A corner of 90 on a side of 180 makes the well a circle; the preview inside leaves 14 all
    // round, 14 + 152 + 14 = 180.
    uikit::panel(well, p.control, 90).raycastTarget = false;
    s.preview = &picture(number == 1 ? "Preview1" : "Preview2", well, 14, 14, 152, 152);
    s.pawns = &localize(uikit::button("Pawns", c, 48, 312, 180, "SETUP_PAWNS", false));

    // Has no caption key and is not localized: its text is the chosen player's name, which must
    // not be taken for a key.
    s.name = &uikit::button("Name", c, 272, 112, 500, "", false);
    // Fetched by its name "Text", which has to happen before the next line renames it to tell the
    // two cards' labels apart.
    s.nameText = s.name->gameObject().findChild("Text")->getComponent<Text>();
    s.nameText->gameObject().setName(number == 1 ? "NameText1" : "NameText2");
    s.nameText->fontSize = 40;
    Text& prompt =
        localize(uikit::label("Prompt", s.name->gameObject(), 0, 0, 500, 112, "SETUP_TAP_TO_CHOOSE",
                              uikit::kTextSize, p.mutedText, false, TextAnchor::MiddleCenter));
    // Shows the prompt over the name button as long as no name is chosen. It sits on the card, not
    // on the prompt it switches off.
    auto& whileEmpty = c.addComponent<ShowWhileEmpty>();
    whileEmpty.watched = s.nameText;
    whileEmpty.shown = &prompt.gameObject();

    masterStrengthRow(c, number, s);

    s.first = &uikit::checkbox("FirstPlayer", c, 272, 336, 500, "SETUP_FIRST_PLAYER");
    localize(*s.first->gameObject().findChild("Label")->getComponent<Text>());
    // Both cards' boxes join the same group, which ties the two choices together as one question:
    // who moves first.
    s.first->setGroup(&group);
    return s;
}

// What the scene's parts share: the page manager, the dialog manager and the
// references the tests and the player's way through the scene go by.
struct LauncherFrame {
    // The references are used only while the scene is built. The two Refs at the end are what the
    // button handlers copy, since those run long after this struct is gone.
    LauncherSceneRefs& refs;
    GameObject& screens;
    GameObject& dialogs;
    UIDialogManager& dialogManager;
    Ref<UIScreenManager> nav;
    Ref<UIDialogManager> ask;
};

LauncherFrame launcherFrame() {
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = uikit::canvas("Launcher", p.background);
    canvas.addComponent<GameInit>();
    auto& refs = canvas.addComponent<LauncherSceneRefs>();

    GameObject& screens = GameObject::create("Screens", &canvas);
    screens.addComponent<RectTransform>().stretch();
    auto& manager = screens.addComponent<UIScreenManager>();
    // Page 0 is the set-up page, the first one made under this object; the profiles page follows
    // it.
    manager.defaultPage = 0;

    GameObject& dialogs = GameObject::create("Dialogs", &canvas);
    dialogs.addComponent<RectTransform>().stretch();
    auto& dialogManager = dialogs.addComponent<UIDialogManager>();
    return {refs,
            screens,
            dialogs,
            dialogManager,
            Ref<UIScreenManager>(&manager),
            Ref<UIDialogManager>(&dialogManager)};
}

// The set-up page's parts the dialogs work on: which slot a dialog fills,
// and the two players' cards.
struct SetupPage {
    // The slot is given to the pawn dialog's parts to read, while slots is the component whose
    // calls set it when a card's button is pressed.
    NumPlayerSave& slot;
    Ref<EnvoyerNum> slots;
    Slot white, black;
};

// Back to the home menu, the title, and the way to the profiles page.
void setupHeader(GameObject& setupPage, const LauncherFrame& f) {
    const uikit::Palette& p = uikit::palette();
    Button& back = localize(uikit::button("Back", setupPage, 96, 40, 240, "BACK", false));
    bindClick(back, [] { LoadScene::instance().callScene(LoadScene::SCENE_HOME); });
    localize(uikit::label("Title", setupPage, 380, 40, 1000, 112, "SETUP_TITLE", uikit::kTitleSize,
                          p.text, true));
    f.refs.profiles =
        &localize(uikit::button("Profiles", setupPage, 1464, 40, 360, "SETUP_PROFILES", false));
    // The handler copies the Ref, as the frame is gone by the time of a press. The page is looked
    // up by name at that moment, so it can be built after this button.
    bindClick(*f.refs.profiles, [nav = f.nav] {
        if (nav) nav->EnableScreen(std::string("Profiles"));
    });
}

// The summary of the choices on the page, and the hand-over of the first
// player's choice to the game.
Ref<SetPlayers> firstPlayerHandOver(GameObject& firstPlayer, const Slot& white, const Slot& black) {
    auto& players = firstPlayer.addComponent<SetPlayers>();
    players.toggle1 = white.first;
    players.toggle2 = black.first;
    players.player1pion = white.preview;
    players.player2pion = black.preview;
    players.joueur1 = white.nameText;
    players.joueur2 = black.nameText;
    Ref<SetPlayers> handOver(&players);
    // Switching from one player to the other can report both an off and an on; only the on is
    // acted on, so the choice is handed over once. Releasing the subscription keeps it from ending
    // with the temporary that holds it.
    for (Toggle* t : {white.first, black.first})
        t->onValueChanged
            .subscribe([handOver](bool on) {
                if (on && handOver) handOver->mainPlayer();
            })
            .release();
    return handOver;
}

// The board theme: its miniature, its name and the way to the theme list.
void boardCard(GameObject& setupPage, Launcher& launcher, LauncherSceneRefs& refs) {
    const uikit::Palette& p = uikit::palette();
    GameObject& boardCard = card("BoardCard", setupPage, 96, 640, 820, 260);
    // The frame is 8 wider than the miniature on each side: 8 + 320 + 8 = 336 and 8 + 180 + 8 =
    // 196.
    GameObject& frame = uikit::element("MiniatureFrame", boardCard, 32, 32, 336, 196);
    uikit::panel(frame, p.control, 18).raycastTarget = false;
    Image& miniature = picture("Miniature", frame, 8, 8, 320, 180);
    // The picture is built without a sprite and handed to the launcher.
    launcher.boardMini = &miniature;
    muted("Label", boardCard, 400, 32, 380, 56, "SETUP_BOARD");
    Text& themeName = uikit::label("ThemeName", boardCard, 400, 84, 380, 64, "", 44, p.text, true);
    // One line between the caption and the button: a long name takes a
    // smaller font rather than a second line.
    themeName.wrap = false;
    // The upper limit equals the label's own size of 44, so short names look as they would without
    // the fitting.
    themeName.gameObject().addComponent<FitText>().largest = 44;
    boardCard.addComponent<ThemeNameLabel>().label = &themeName;
    // Only created and recorded here. Its click is bound in boardDialog, which therefore has to
    // run after this card is built.
    refs.chooseBoard =
        &localize(uikit::button("ChooseBoard", boardCard, 400, 148, 380, "SETUP_CHANGE_BOARD"));
}

// The series: number of games and vela registration.
void seriesCard(GameObject& setupPage, LauncherSceneRefs& refs) {
    const uikit::Palette& p = uikit::palette();
    GameObject& series = card("SeriesCard", setupPage, 1004, 640, 820, 260);
    heading("GamesLabel", series, 48, 48, 460, "SETUP_GAMES_NUMBER", 40);
    InputField& games = uikit::inputField("Games", series, 560, 32, 212, "1");
    // Two characters, so the number typed cannot go beyond 99.
    games.characterLimit = 2;
    games.textComponent->alignment = TextAnchor::MiddleCenter;
    auto& rounds = series.addComponent<RoundOne>();
    rounds.round = &games;
    Ref<RoundOne> roundsRef(&rounds);
    // The number is passed on when editing ends, not at each key, so a half-typed value is not
    // taken. As with the first-player boxes, the subscription is released to outlive this
    // statement.
    games.onEndEdit
        .subscribe([roundsRef](const std::string&) {
            if (roundsRef) roundsRef->SetRoundNumber();
        })
        .release();
    heading("VelaLabel", series, 48, 164, 160, "SETUP_VELA", 40);
    Text& velaShown =
        uikit::label("VelaShown", series, 208, 156, 300, 80, "", uikit::kTextSize, p.mutedText);
    Button& clearVela =
        localize(uikit::button("ClearVela", series, 560, 148, 212, "SETUP_VELA_CLEAR", false));
    // Lives on the clear button itself and is reached through a Ref, so the handler finds out if
    // it has gone.
    auto& velaControl = clearVela.gameObject().addComponent<RegisterVela>();
    Ref<RegisterVela> velaRef(&velaControl);
    bindClick(clearVela, [velaRef] {
        if (velaRef) velaRef->Clear();
    });
    // Takes over both the text and the button's enabled state from here on, which is why the label
    // is built empty.
    auto& velaLabel = series.addComponent<VelaRegistrationLabel>();
    velaLabel.label = &velaShown;
    velaLabel.clear = &clearVela;
    refs.games = &games;
    refs.clearVela = &clearVela;
    refs.velaShown = &velaShown;
}

// The start of the game. The names and pawns may have changed since the
// first-player choice: the game reads what the hand-over stored last.
void startButton(GameObject& setupPage, Ref<SetPlayers> handOver, LauncherSceneRefs& refs) {
    Button& start = localize(uikit::button("Start", setupPage, 710, 936, 500, "SETUP_START"));
    auto& gameLauncher = start.gameObject().addComponent<SceneGameLaucher>();
    Ref<SceneGameLaucher> go(&gameLauncher);
    // Each step checks its own reference, so a missing hand-over does not keep the game from being
    // launched.
    bindClick(start, [handOver, go] {
        if (handOver) handOver->mainPlayer();
        if (go) go->launch();
    });
    refs.start = &start;
}

// The set-up page: the two players' cards side by side, the board and the
// series under them, the start at the bottom.
SetupPage setupPage(const LauncherFrame& f) {
    GameObject& setupPage = page("Setup", f.screens);
    // The one record of which player a dialog is filling. Both dialogs open through slotButtons,
    // which writes it, and the pawn list reads it.
    auto& slot = setupPage.addComponent<NumPlayerSave>();
    auto& slotButtons = setupPage.addComponent<EnvoyerNum>();
    slotButtons.numPlayer = &slot;
    setupHeader(setupPage, f);

    // Has no size because it shows nothing: it carries the group shared by the two boxes and,
    // later, the SetPlayers hand-over.
    GameObject& firstPlayer = uikit::element("FirstPlayerGroup", setupPage, 0, 0, 0, 0);
    auto& group = firstPlayer.addComponent<ToggleGroup>();
    // The cards stand at 96 and 1004, each 820 wide, leaving 1004 - 916 = 88 between them; the
    // board and series cards below use the same two columns.
    const Slot white = playerCard(setupPage, 1, 96, group);
    const Slot black = playerCard(setupPage, 2, 1004, group);
    // Set without notification and before the hand-over subscribes, so the default is only
    // displayed and is not passed on as a choice the player made.
    white.first->setIsOnWithoutNotify(true);  // white moves first until a choice is stored

    auto& launcher = setupPage.addComponent<Launcher>();
    // The launcher gets the same previews and name labels the dialogs write to, so a stored choice
    // and a fresh one appear in the same place.
    launcher.receiverPlayer1 = white.preview;
    launcher.receiverPlayer2 = black.preview;
    launcher.label1AModifier = white.nameText;
    launcher.label2AModifier = black.nameText;
    launcher.pawns = &setupPage.addComponent<Pion>();
    const Ref<SetPlayers> handOver = firstPlayerHandOver(firstPlayer, white, black);

    boardCard(setupPage, launcher, f.refs);
    seriesCard(setupPage, f.refs);
    startButton(setupPage, handOver, f.refs);

    // These references give outside users direct access to the widgets, without searching the
    // scene by name.
    LauncherSceneRefs& refs = f.refs;
    refs.name1 = white.name;
    refs.name2 = black.name;
    refs.pawns1 = white.pawns;
    refs.pawns2 = black.pawns;
    refs.whiteFirst = white.first;
    refs.blackFirst = black.first;
    for (std::size_t i = 0; i < 3; ++i) {
        refs.strength1[i] = white.strength[i];
        refs.strength2[i] = black.strength[i];
    }
    return {slot, Ref<EnvoyerNum>(&slotButtons), white, black};
}

// The dialog's close button.
Button& closeButton(const std::string& name, GameObject& window, float x, float y,
                    const std::string& key, bool primary, Ref<UIDialogManager> ask) {
    Button& close = localize(uikit::button(name, window, x, y, 360, key, primary));
    // Closing is all it does. Names, pawns and themes are applied at the moment they are pressed,
    // so there is nothing left to confirm or undo here.
    bindClick(close, [ask] {
        if (ask) ask->HideDialog();
    });
    return close;
}

// Each card's button opens the dialog for its own slot.
void openFromCards(GameObject& dialog, Button* whiteButton, Button* blackButton,
                   const SetupPage& setup, Ref<UIDialogManager> ask) {
    Ref<GameObject> dialogRef(&dialog);
    // Runs once per card; each handler keeps its own copy of the number, 1 for white and 2 for
    // black, after the loop has ended.
    for (auto [button, number] : {std::pair{whiteButton, 1}, std::pair{blackButton, 2}})
        bindClick(*button, [slots = setup.slots, ask, dialogRef, number = number] {
            // All three are checked before anything is changed, so the slot is not switched for a
            // dialog that cannot be opened.
            if (!slots || !ask || !dialogRef) return;
            if (number == 1)
                slots->EnvoyerNumJoueur1();
            else
                slots->EnvoyerNumJoueur2();
            // Opened after the slot is set: the dialog's contents depend on that number, and in
            // the other order they could start out with the previous player's.
            ask->ShowAsDialog(*dialogRef);
        });
}

// One entry of the player list, copied per name: the name with its icon, the
// selection's light and the cover of a name the other slot holds.
GameObject& playerEntryModel(GameObject& nameWindow, UIDialogManager& dialogManager) {
    const uikit::Palette& p = uikit::palette();
    // Kept under the window and not in the list itself, because PlayerListFiller destroys every
    // child of the list when it refills it and would take the template along.
    GameObject& entry = uikit::element("Entry", nameWindow, 0, 0, 680, 96);
    entry.setActive(false);
    // The height the scrolled list should give each copy, equal to the height the entry is drawn
    // for.
    entry.addComponent<LayoutElement>().preferredHeight = 96;
    uikit::panel(entry, p.control, 22);
    // A white tint leaves the panel's colour as it is during a press; the selection is shown by
    // the separate light instead.
    entry.addComponent<Button>().pressedTint = {255, 255, 255, 255};
    GameObject& selected = uikit::element("Selected", entry, 0, 0, 680, 96);
    selected.getComponent<RectTransform>()->stretch();
    Image& selectImg = uikit::panel(selected, Color{250, 226, 190, 255}, 22);
    selectImg.raycastTarget = false;
    // The name stops short of the right end, where an unavailable entry says so.
    Text& entryText =
        uikit::label("Label", entry, 84, 0, 380, 96, "", 36, TextChoixJoueurMgr::kRest, true);
    // Placed relative to the label: 84 - 52 = 32 from the entry's left edge, ending at 68, which
    // leaves 16 before the name.
    GameObject& icon = uikit::element("Icon", entryText.gameObject(), -52, 30, 36, 36);
    uikit::panel(icon, TextChoixJoueurMgr::kRest, 18).raycastTarget = false;
    GameObject& taken = uikit::element("NotAvailable", entry, 0, 0, 680, 96);
    taken.getComponent<RectTransform>()->stretch();
    Image& takenImg = uikit::panel(taken, Color{10, 12, 18, 190}, 22);
    // The cover takes no presses, so a press on a taken name still reaches the entry's button;
    // NameEntryPick then keeps the dialog open unless the slot's label holds that name.
    takenImg.raycastTarget = false;
    // Begins at 476, just after the name's label, which ends at 84 + 380 = 464, so the two do not
    // overlap.
    localize(uikit::label("Text", taken, 476, 0, 180, 96, "SETUP_NAME_TAKEN", 28, p.mutedText,
                          false, TextAnchor::MiddleRight));
    taken.setActive(false);
    auto& feedback = entry.addComponent<TextChoixJoueurMgr>();
    feedback.selectImg = &selectImg;
    // Shares the entry with NameEntryPick, which calls it on a click and then reads its slot
    // number and name.
    auto& notify = entry.addComponent<NotifyName>();
    notify.itemText = &entryText;
    notify.textChoixjoueurMgr = &feedback;
    notify.icoNotDispo = &takenImg;
    entry.addComponent<NameEntryPick>().dialogs = &dialogManager;
    return entry;
}

// The player list: the profiles' names and the computer characters, opened
// from either card's name button. The list reads the profiles' store, made
// with the profiles page.
PlayerListFiller& nameDialog(const LauncherFrame& f, const SetupPage& setup) {
    GameObject* nameDialog = nullptr;
    GameObject& nameWindow =
        dialogWindow("ChoixNomDialog", f.dialogs, 560, 110, 800, 860, nameDialog);
    heading("Title", nameWindow, 48, 32, 704, "SETUP_CHOOSE_PLAYER", 48);
    ScrollRect& nameScroll = uikit::scrollList("Players", nameWindow, 48, 120, 704, 580, 12);
    GameObject& entries = nameScroll.content->gameObject();
    GameObject& entry = playerEntryModel(nameWindow, f.dialogManager);

    // Sits on the outer panel, the object that is shown and hidden, so each opening enables it and
    // refills the list.
    auto& filler = nameDialog->addComponent<PlayerListFiller>();
    filler.content = &entries;
    filler.entryTemplate = &entry;
    f.refs.closeNames = &closeButton("Close", nameWindow, 220, 724, "CANCEL", false, f.ask);
    nameDialog->setActive(false);
    openFromCards(*nameDialog, setup.white.name, setup.black.name, setup, f.ask);
    f.refs.nameDialog = nameDialog;
    f.refs.playerList = &entries;
    // Returned so that profilesPage can give it the profiles' store, which does not exist yet at
    // this point.
    return filler;
}

// One pawn set of the list: its picture in a round frame, lit while chosen.
void pawnChoice(GameObject& pawnWindow, int i, const SetupPage& setup, LoadingChoixPion& pawnLoader,
                PawnChoiceMarks& marks, LauncherSceneRefs& refs) {
    const uikit::Palette& p = uikit::palette();
    // Three to a row, 240 apart: i = 4 is column 1 of row 1, at x = 120 + 240 = 360 and y = 180 +
    // 240 = 420.
    const float x = 120 + static_cast<float>(i % 3) * 240;
    const float y = 180 + static_cast<float>(i / 3) * 240;
    GameObject& b = uikit::element("Pawn" + std::to_string(i), pawnWindow, x, y, 180, 180);
    Image& frameImg = uikit::panel(b, p.control, 90);
    auto& button = b.addComponent<Button>();
    // The button is tied to the round frame, not to the pawn picture, whose colour PawnChoiceMarks
    // sets every frame.
    button.targetGraphic = &frameImg;
    GameObject& chosen = uikit::element("Chosen", b, 0, 0, 180, 180);
    uikit::panel(chosen, p.accent, 90).raycastTarget = false;
    chosen.setActive(false);
    Image& pawnPicture = picture("Picture", b, 16, 16, 148, 148);
    // Knows both cards' previews and the shared slot, so one button serves either player.
    auto& pawn = b.addComponent<NotifyPawnNumber>();
    pawn.numPlayer = &setup.slot;
    pawn.receiverSpriteJ1 = setup.white.preview;
    pawn.receiverSpriteJ2 = setup.black.preview;
    pawn.sender = &pawnPicture;
    Ref<NotifyPawnNumber> pawnRef(&pawn);
    bindClick(button, [pawnRef] {
        if (pawnRef) pawnRef->SetPawnSprite();
    });
    // The pictures are still empty here. They are added in the order of i, so the loader's list
    // and the buttons on screen have the same sequence.
    pawnLoader.gopion.emplace_back(&pawnPicture);
    marks.buttons.emplace_back(&pawn);
    refs.pawnButtons.emplace_back(&button);
}

// The pawn list, opened from either card's pawn button: six sets, the one
// the other slot holds shown unavailable.
void pawnDialog(const LauncherFrame& f, const SetupPage& setup) {
    const uikit::Palette& p = uikit::palette();
    GameObject* pawnDialog = nullptr;
    GameObject& pawnWindow =
        dialogWindow("ChoixPionDialog", f.dialogs, 510, 170, 900, 740, pawnDialog);
    heading("Title", pawnWindow, 48, 32, 804, "SETUP_CHOOSE_PAWN", 48);
    Text& whose =
        uikit::label("Whose", pawnWindow, 48, 100, 804, 56, "", uikit::kTextSize, p.mutedText);
    pawnDialog->addComponent<Pion>();
    auto& pawnLoader = pawnDialog->addComponent<LoadingChoixPion>();
    // Belongs to the outer panel, like the loader, and needs the slot and both previews to tell
    // this player's set from the other's.
    auto& marks = pawnDialog->addComponent<PawnChoiceMarks>();
    marks.slot = &setup.slot;
    marks.preview1 = setup.white.preview;
    marks.preview2 = setup.black.preview;
    marks.whose = &whose;
    // Has to come after the marks and the loader are created, since each button enters itself in
    // both.
    for (int i = 0; i < 6; ++i) pawnChoice(pawnWindow, i, setup, pawnLoader, marks, f.refs);
    f.refs.closePawns = &closeButton("Done", pawnWindow, 270, 632, "SETUP_DONE", true, f.ask);
    pawnDialog->setActive(false);
    openFromCards(*pawnDialog, setup.white.pawns, setup.black.pawns, setup, f.ask);
    f.refs.pawnDialog = pawnDialog;
}

// One theme of the list: its thumbnail, which chooses it and closes the
// list, lit while chosen, and its name under it.
void themeChoice(GameObject& boardWindow, std::size_t i, ThemeChoiceMarks& themeMarks,
                 const LauncherFrame& f) {
    const uikit::Palette& p = uikit::palette();
    const std::string theme = kThemes[i];
    // Steps of 360: the fourth stands at 40 + 3 * 360 = 1120 and ends at 1440, leaving the same 40
    // at the right of the 1480 window as at the left.
    const float x = 40 + static_cast<float>(i) * 360;
    GameObject& slotObject = uikit::element("Theme" + theme, boardWindow, x, 130, 320, 180);
    // Larger than the thumbnail by 12 on every side, 320 + 24 = 344 and 180 + 24 = 204, so it
    // shows as a rim around it.
    GameObject& chosen = uikit::element("Chosen", slotObject, -12, -12, 344, 204);
    uikit::panel(chosen, p.accent, 20).raycastTarget = false;
    chosen.setActive(false);
    GameObject& thumb = uikit::element("Thumbnail", slotObject, 0, 0, 320, 180);
    auto& thumbImage = thumb.addComponent<Image>();
    thumbImage.sprite = theme;  // the theme is the picture's name
    auto& button = thumb.addComponent<Button>();
    auto& select = thumb.addComponent<SelectBoard>();
    Ref<SelectBoard> selectRef(&select);
    // The theme is applied before the list closes. If the component is gone, the handler stops and
    // leaves the dialog open.
    bindClick(button, [selectRef, ask = f.ask] {
        if (!selectRef) return;
        selectRef->SetBoardSelected();
        if (ask) ask->HideDialog();
    });
    localize(uikit::label("Name", boardWindow, x, 330, 320, 64, "THEME_" + theme, uikit::kTextSize,
                          p.text, true, TextAnchor::MiddleCenter));
    themeMarks.thumbnails.emplace_back(&select);
    f.refs.themeButtons.emplace_back(&button);
}

// The theme list, opened from the board card; SelectBoard asks for the
// dialog by this name.
void boardDialog(const LauncherFrame& f) {
    GameObject* boardDialog = nullptr;
    GameObject& boardWindow =
        dialogWindow(SelectBoard::kDialogName, f.dialogs, 220, 250, 1480, 580, boardDialog);
    heading("Title", boardWindow, 48, 32, 1384, "SETUP_CHOOSE_BOARD", 48);
    auto& themeMarks = boardDialog->addComponent<ThemeChoiceMarks>();
    // Follows the table's length, but the window's width is fixed: a fifth theme would start at
    // 1480, outside it.
    for (std::size_t i = 0; i < kThemes.size(); ++i) themeChoice(boardWindow, i, themeMarks, f);
    f.refs.closeBoards = &closeButton("Close", boardWindow, 560, 440, "CANCEL", false, f.ask);
    boardDialog->setActive(false);
    Ref<GameObject> boardDialogRef(boardDialog);
    bindClick(*f.refs.chooseBoard, [ask = f.ask, boardDialogRef] {
        if (ask && boardDialogRef) ask->ShowAsDialog(*boardDialogRef);
    });
    f.refs.boardDialog = boardDialog;
}

// The profiles' list: a scrolled column of rows, and the row copied per name.
struct ProfileList {
    // References to parts the scene owns, passed on to profilesControl, which hands them to the
    // list's component.
    GameObject& rows;
    RectTransform& rowsRect;
    GridLayoutGroup& grid;
    ScrollRect& rowScroll;
    GameObject& row;
};

ProfileList profileListCard(GameObject& profilesPage) {
    const uikit::Palette& p = uikit::palette();
    GameObject& listCard = card("ListCard", profilesPage, 96, 184, 568, 820);
    heading("Title", listCard, 48, 32, 472, "PROFILE_LIST", 40);
    GameObject& view = uikit::element("Rows", listCard, 48, 120, 472, 660);
    uikit::panel(view, p.background, 20);
    // Cuts off the rows that scroll out of the view.
    view.addComponent<RectMask>();
    GameObject& rows = GameObject::create("Content", &view);
    auto& rowsRect = rows.addComponent<RectTransform>();
    // Anchored along the top edge with its pivot there too, so the content is as wide as the view
    // and grows downwards as rows are added, with the first row staying at the top.
    rowsRect.anchorMin = {0, 1};
    rowsRect.anchorMax = {1, 1};
    rowsRect.pivot = {0.5f, 1};
    rowsRect.anchoredPosition = {0, 0};
    auto& grid = rows.addComponent<GridLayoutGroup>();
    // Five rows take 5 * 104 + 4 * 12 = 568 of the view's 660; from the sixth on the list has to
    // scroll.
    grid.cellSize = {DynamicScrollViewProfils::kContentWidth, 104};
    grid.spacing = {0, 12};
    grid.columns = 1;
    grid.padding = {0, 0, 16, 0};
    auto& rowScroll = view.addComponent<ScrollRect>();
    rowScroll.content = &rowsRect;

    // The model for each name, kept inactive and outside the scrolled content so it does not count
    // as a row.
    GameObject& row =
        uikit::element("Row", listCard, 0, 0, DynamicScrollViewProfils::kContentWidth, 104);
    row.setActive(false);
    uikit::panel(row, p.control, 22).raycastTarget = false;
    uikit::label("NamePlayer", row, 28, 0, 270, 104, "", 36, p.text, true);
    // The caption is a cross, a symbol that needs no translation, so the button is not localized.
    Button& remove = uikit::button("Delete", row, 306, 4, 96, "\u2715", false);
    // The button builder takes only a width, so the height is set here: 96 leaves 4 above and
    // below in a row of 104.
    remove.gameObject().getComponent<RectTransform>()->sizeDelta = {96, 96};
    remove.gameObject().addComponent<DeleteRowButton>();
    // The delete button's handler searches upwards for this component, so it has to be on the row
    // or above it.
    row.addComponent<SupprList>();
    return {rows, rowsRect, grid, rowScroll, row};
}

// A new profile's name and the main player's choice.
struct ProfileForm {
    InputField& newName;
    Button& add;
    Text& hint;
    Dropdown& mainPlayer;
};

ProfileForm profileAddCard(GameObject& profilesPage) {
    const uikit::Palette& p = uikit::palette();
    GameObject& addCard = card("AddCard", profilesPage, 712, 184, 1112, 820);
    heading("NewTitle", addCard, 48, 32, 1016, "PROFILE_NEW", 40);
    InputField& newName = uikit::inputField("NewName", addCard, 48, 120, 640, "PROFILE_NAME");
    // The hint inside an empty field is a text of its own and has to be localized separately from
    // the field.
    localize(*newName.placeholder->getComponent<Text>());
    Button& add = localize(uikit::button("Add", addCard, 720, 112, 344, "PROFILE_ADD"));
    Text& hint = localize(uikit::label("SeparatorHint", addCard, 48, 232, 1016, 64,
                                       DynamicScrollViewProfils::kSeparatorHintKey,
                                       uikit::kTextSize, p.accent));
    // Hidden from the start; the profiles' component receives it as nameHint.
    hint.gameObject().setActive(false);
    heading("MainTitle", addCard, 48, 360, 1016, "PROFILE_MAIN_PLAYER", 40);
    // Built without options: the dropdown is handed to the profiles' component, which also gets
    // its caption as playerMain.
    Dropdown& mainPlayer = uikit::dropdown("MainPlayer", addCard, 48, 448, 640, {});
    return {newName, add, hint, mainPlayer};
}

// The list's behaviour: adding a name, the main player's choice.
void profilesControl(GameObject& profilesPage, PersitanceChecker& store, const ProfileList& list,
                     const ProfileForm& form) {
    auto& profiles = profilesPage.addComponent<DynamicScrollViewProfils>();
    profiles.item = &list.row;
    profiles.nameCreate = form.newName.textComponent;
    profiles.playerMain = form.mainPlayer.captionText;
    profiles.listPlayersDropdown = &form.mainPlayer;
    profiles.gridLayout = &list.grid;
    profiles.scrollContent = &list.rowsRect;
    profiles.scrollRect = &list.rowScroll;
    profiles.pers = &store;
    profiles.nameHint = &form.hint.gameObject();
    Ref<DynamicScrollViewProfils> profilesRef(&profiles);
    Ref<InputField> newNameRef(&form.newName);
    Ref<GameObject> hintRef(&form.hint.gameObject());
    bindClick(form.add, [profilesRef, newNameRef, hintRef] {
        DynamicScrollViewProfils* list = profilesRef.get();
        InputField* field = newNameRef.get();
        if (!list || !field) return;
        // The list's length is the only sign of success used here: going from 3 to 4 empties the
        // field, while staying at 3 keeps the text so it can be corrected. Without a store the
        // field is left alone.
        const std::size_t before = list->pers ? list->pers->profilList.size() : 0;
        list->AddNewElement();
        // The field empties for the next name once this one is in the list.
        if (list->pers && list->pers->profilList.size() > before) field->setText("");
    });
    // The chosen index is not passed on; SetJoueurMaitre takes no argument and works from the
    // widgets given above. The subscription is released so that it lasts beyond this statement.
    form.mainPlayer.onValueChanged
        .subscribe([profilesRef](int) {
            if (profilesRef) profilesRef->SetJoueurMaitre();
        })
        .release();
}

// The profiles page: the stored names on the left, a new one and the main
// player on the right.
void profilesPage(const LauncherFrame& f, PlayerListFiller& filler) {
    const uikit::Palette& p = uikit::palette();
    GameObject& profilesPage = page("Profiles", f.screens);
    auto& store = profilesPage.addComponent<PersitanceChecker>();
    // Joins the two halves: the player list, built earlier without a store, now offers the names
    // kept on this page.
    filler.store = &store;
    Button& profilesBack =
        localize(uikit::button("Back", profilesPage, 96, 40, 240, "BACK", false));
    bindClick(profilesBack, [nav = f.nav] {
        if (nav) nav->HistoryBack();
    });
    localize(uikit::label("Title", profilesPage, 380, 40, 1000, 112, "PLAYER_PROFILES",
                          uikit::kTitleSize, p.text, true));
    const ProfileList list = profileListCard(profilesPage);
    const ProfileForm form = profileAddCard(profilesPage);
    profilesControl(profilesPage, store, list, form);
    // Switched off once it is fully wired, so the scene starts on the set-up page; the header's
    // Profiles button brings this one up by name.
    profilesPage.setActive(false);

    LauncherSceneRefs& refs = f.refs;
    refs.profilesPage = &profilesPage;
    refs.newName = &form.newName;
    refs.addProfile = &form.add;
    refs.profilesBack = &profilesBack;
    refs.profileRows = &list.rows;
    refs.separatorHint = &form.hint.gameObject();
    refs.mainPlayer = &form.mainPlayer;
}

}  // namespace

void buildLauncherScene(SceneBuild& scene) {
    (void)scene;
    // The order below follows what each builder needs: the dialogs use the set-up page's slot,
    // cards and board button, and the profiles page needs the player list that nameDialog returns.
    const LauncherFrame frame = launcherFrame();
    const SetupPage setup = setupPage(frame);
    PlayerListFiller& players = nameDialog(frame, setup);
    pawnDialog(frame, setup);
    boardDialog(frame);
    profilesPage(frame, players);
}
