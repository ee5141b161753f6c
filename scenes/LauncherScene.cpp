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
    if (const PersitanceChecker* s = store.get()) out = s->names();
    for (std::string_view c : AICharacters::kNames) out.emplace_back(c);
    out.emplace_back(MasterPlayer::kName);
    return out;
}

void PlayerListFiller::onEnable() {
    GameObject* list = content.get();
    const GameObject* templ = entryTemplate.get();
    if (!list || !templ) {
        Log::error("PlayerListFiller on " + name() + ": no list or entry template");
        return;
    }
    if (PersitanceChecker* s = store.get()) s->Initialize();
    for (GameObject* old : std::vector(list->children())) {
        old->setActive(false);
        old->destroy();
    }
    for (const std::string& n : names()) {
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
    click_ = button->onClick.subscribe([this] {
        NotifyName* entry = gameObject().getComponent<NotifyName>();
        if (!entry) return;
        entry->SetNamePlayer();
        const int slot = entry->numPlayer;
        const Text* own = (slot == 1   ? entry->label1AModifier
                           : slot == 2 ? entry->label2AModifier
                                       : Ref<Text>())
                              .get();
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
    if (o->activeSelf() != show) o->setActive(show);
}

void VelaRegistrationLabel::lateUpdate() {
    const std::string stored = VelaRegistration::stored();
    const bool nobody = VelaRegistration::namesNobody(stored);
    std::string shown = stored;
    if (nobody)
        shown = TextLocalization::Get("VELA_NONE");
    else if (VelaRegistration::namesMainPlayer(stored))
        shown = TextLocalization::Get("SETUP_VELA_MAIN");
    if (Text* t = label.get(); t && t->text() != shown) t->setText(shown);
    if (Button* b = clear.get()) b->interactable = !nobody;
}

void ThemeNameLabel::lateUpdate() {
    const std::string theme(
        Launcher::shownTheme(Settings::instance().getString(Launcher::KEY_GAMETHEME)));
    const std::string shown = TextLocalization::Get("THEME_" + theme);
    if (Text* t = label.get(); t && t->text() != shown) t->setText(shown);
}

void PawnChoiceMarks::lateUpdate() {
    const NumPlayerSave* s = slot.get();
    const int which = s ? s->NumPlayer() : 0;
    const Image* own = (which == 1 ? preview1 : which == 2 ? preview2 : Ref<Image>()).get();
    const Image* other = (which == 1 ? preview2 : which == 2 ? preview1 : Ref<Image>()).get();
    for (const Ref<NotifyPawnNumber>& b : buttons) {
        NotifyPawnNumber* pawn = b.get();
        Image* picture = pawn ? pawn->sender.get() : nullptr;
        if (!picture) continue;
        const bool taken = other && other->sprite == picture->sprite;
        const bool mine = own && own->sprite == picture->sprite;
        if (auto* button = pawn->gameObject().getComponent<Button>()) button->interactable = !taken;
        picture->color = taken ? Color{255, 255, 255, 90} : Color{255, 255, 255, 255};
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
        GameObject* chosen = thumb ? thumb->gameObject().parent()->findChild("Chosen") : nullptr;
        if (!picture || !chosen) continue;
        const bool on = picture->sprite == theme;
        if (chosen->activeSelf() != on) chosen->setActive(on);
    }
}

// ---- The scene -----------------------------------------------------------------

namespace {

constexpr std::array<const char*, 4> kThemes{"SIMPLEWOOD", "MICROCOSMOS", "OLDPAPER", "SWEETCANDY"};

using menukit::card;
using menukit::heading;
using menukit::localize;
using menukit::muted;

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

struct Slot {
    Button* name = nullptr;
    Text* nameText = nullptr;
    Image* preview = nullptr;
    Button* pawns = nullptr;
    Toggle* first = nullptr;
    std::array<Toggle*, 3> strength{};  // the master's: easy, medium, strong
};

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
    uikit::panel(well, p.control, 90).raycastTarget = false;
    s.preview = &picture(number == 1 ? "Preview1" : "Preview2", well, 14, 14, 152, 152);
    s.pawns = &localize(uikit::button("Pawns", c, 48, 312, 180, "SETUP_PAWNS", false));

    s.name = &uikit::button("Name", c, 272, 112, 500, "", false);
    s.nameText = s.name->gameObject().findChild("Text")->getComponent<Text>();
    s.nameText->gameObject().setName(number == 1 ? "NameText1" : "NameText2");
    s.nameText->fontSize = 40;
    Text& prompt =
        localize(uikit::label("Prompt", s.name->gameObject(), 0, 0, 500, 112, "SETUP_TAP_TO_CHOOSE",
                              uikit::kTextSize, p.mutedText, false, TextAnchor::MiddleCenter));
    auto& whileEmpty = c.addComponent<ShowWhileEmpty>();
    whileEmpty.watched = s.nameText;
    whileEmpty.shown = &prompt.gameObject();

    // The master's strength, under the name while the slot holds it.
    // Full touch height between the name and the first-player row; the
    // captions take nearly the whole segment, so "Antonony" keeps one line.
    GameObject& strength =
        uikit::element("MasterStrength", c, 272, 232, 500, uikit::kControlHeight);
    auto& levels = strength.addComponent<ToggleGroup>();
    constexpr std::array<const char*, 3> kLevelKeys{"SETUP_MASTER_EASY", "SETUP_MASTER_MEDIUM",
                                                    "SETUP_MASTER_STRONG"};
    constexpr float kSegment = 164, kSegmentGap = 4;
    for (std::size_t i = 0; i < kLevelKeys.size(); ++i) {
        Toggle& t = uikit::segment(kLevelKeys[i], strength,
                                   static_cast<float>(i) * (kSegment + kSegmentGap), 0, kSegment,
                                   kLevelKeys[i], levels);
        for (const char* part : {"Off/Text", "On/Text"})
            if (GameObject* label = t.gameObject().findChild(part)) {
                label->getComponent<RectTransform>()->sizeDelta.x = -8;
                localize(*label->getComponent<Text>());
            }
        s.strength[i] = &t;
    }
    auto& choice = c.addComponent<MasterStrengthChoice>();
    choice.slotKey =
        number == 1 ? Launcher::KEY_PLAYER_NAME_SELECT_1 : Launcher::KEY_PLAYER_NAME_SELECT_2;
    choice.row = &strength;
    for (std::size_t i = 0; i < s.strength.size(); ++i) choice.toggles[i] = s.strength[i];
    strength.setActive(false);

    s.first = &uikit::checkbox("FirstPlayer", c, 272, 336, 500, "SETUP_FIRST_PLAYER");
    localize(*s.first->gameObject().findChild("Label")->getComponent<Text>());
    s.first->setGroup(&group);
    return s;
}

}  // namespace

void buildLauncherScene(SceneBuild& scene) {
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = uikit::canvas("Launcher", p.background);
    canvas.addComponent<GameInit>();
    auto& refs = canvas.addComponent<LauncherSceneRefs>();

    GameObject& screens = GameObject::create("Screens", &canvas);
    screens.addComponent<RectTransform>().stretch();
    auto& manager = screens.addComponent<UIScreenManager>();
    manager.defaultPage = 0;
    Ref<UIScreenManager> nav(&manager);

    GameObject& dialogs = GameObject::create("Dialogs", &canvas);
    dialogs.addComponent<RectTransform>().stretch();
    auto& dialogManager = dialogs.addComponent<UIDialogManager>();
    Ref<UIDialogManager> ask(&dialogManager);

    // ---- The set-up page.
    GameObject& setupPage = page("Setup", screens);
    auto& slot = setupPage.addComponent<NumPlayerSave>();
    auto& slotButtons = setupPage.addComponent<EnvoyerNum>();
    slotButtons.numPlayer = &slot;
    Ref<EnvoyerNum> slots(&slotButtons);

    Button& back = localize(uikit::button("Back", setupPage, 96, 40, 240, "BACK", false));
    bindClick(back, [] { LoadScene::instance().callScene(LoadScene::SCENE_HOME); });
    localize(uikit::label("Title", setupPage, 380, 40, 1000, 112, "SETUP_TITLE", uikit::kTitleSize,
                          p.text, true));
    refs.profiles =
        &localize(uikit::button("Profiles", setupPage, 1464, 40, 360, "SETUP_PROFILES", false));
    bindClick(*refs.profiles, [nav] {
        if (nav) nav->EnableScreen(std::string("Profiles"));
    });

    GameObject& firstPlayer = uikit::element("FirstPlayerGroup", setupPage, 0, 0, 0, 0);
    auto& group = firstPlayer.addComponent<ToggleGroup>();
    const Slot white = playerCard(setupPage, 1, 96, group);
    const Slot black = playerCard(setupPage, 2, 1004, group);
    white.first->setIsOnWithoutNotify(true);  // white moves first until a choice is stored

    // The summary of the choices, and the hand-over to the game.
    auto& launcher = setupPage.addComponent<Launcher>();
    launcher.receiverPlayer1 = white.preview;
    launcher.receiverPlayer2 = black.preview;
    launcher.label1AModifier = white.nameText;
    launcher.label2AModifier = black.nameText;
    launcher.pawns = &setupPage.addComponent<Pion>();

    auto& players = firstPlayer.addComponent<SetPlayers>();
    players.toggle1 = white.first;
    players.toggle2 = black.first;
    players.player1pion = white.preview;
    players.player2pion = black.preview;
    players.joueur1 = white.nameText;
    players.joueur2 = black.nameText;
    Ref<SetPlayers> handOver(&players);
    for (Toggle* t : {white.first, black.first})
        t->onValueChanged
            .subscribe([handOver](bool on) {
                if (on && handOver) handOver->mainPlayer();
            })
            .release();

    // The board theme.
    GameObject& boardCard = card("BoardCard", setupPage, 96, 640, 820, 260);
    GameObject& frame = uikit::element("MiniatureFrame", boardCard, 32, 32, 336, 196);
    uikit::panel(frame, p.control, 18).raycastTarget = false;
    Image& miniature = picture("Miniature", frame, 8, 8, 320, 180);
    launcher.boardMini = &miniature;
    muted("Label", boardCard, 400, 32, 380, 56, "SETUP_BOARD");
    Text& themeName = uikit::label("ThemeName", boardCard, 400, 84, 380, 64, "", 44, p.text, true);
    // One line between the caption and the button: a long name takes a
    // smaller font rather than a second line.
    themeName.wrap = false;
    themeName.gameObject().addComponent<FitText>().largest = 44;
    boardCard.addComponent<ThemeNameLabel>().label = &themeName;
    refs.chooseBoard =
        &localize(uikit::button("ChooseBoard", boardCard, 400, 148, 380, "SETUP_CHANGE_BOARD"));

    // The series: number of games and vela registration.
    GameObject& series = card("SeriesCard", setupPage, 1004, 640, 820, 260);
    heading("GamesLabel", series, 48, 48, 460, "SETUP_GAMES_NUMBER", 40);
    InputField& games = uikit::inputField("Games", series, 560, 32, 212, "1");
    games.characterLimit = 2;
    games.textComponent->alignment = TextAnchor::MiddleCenter;
    auto& rounds = series.addComponent<RoundOne>();
    rounds.round = &games;
    Ref<RoundOne> roundsRef(&rounds);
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
    auto& velaControl = clearVela.gameObject().addComponent<RegisterVela>();
    Ref<RegisterVela> velaRef(&velaControl);
    bindClick(clearVela, [velaRef] {
        if (velaRef) velaRef->Clear();
    });
    auto& velaLabel = series.addComponent<VelaRegistrationLabel>();
    velaLabel.label = &velaShown;
    velaLabel.clear = &clearVela;

    Button& start = localize(uikit::button("Start", setupPage, 710, 936, 500, "SETUP_START"));
    auto& gameLauncher = start.gameObject().addComponent<SceneGameLaucher>();
    Ref<SceneGameLaucher> go(&gameLauncher);
    // The names and pawns may have changed since the first-player choice:
    // the game reads what the hand-over stored last.
    bindClick(start, [handOver, go] {
        if (handOver) handOver->mainPlayer();
        if (go) go->launch();
    });

    // ---- The player list.
    GameObject* nameDialog = nullptr;
    GameObject& nameWindow =
        dialogWindow("ChoixNomDialog", dialogs, 560, 110, 800, 860, nameDialog);
    heading("Title", nameWindow, 48, 32, 704, "SETUP_CHOOSE_PLAYER", 48);
    ScrollRect& nameScroll = uikit::scrollList("Players", nameWindow, 48, 120, 704, 580, 12);
    GameObject& entries = nameScroll.content->gameObject();

    GameObject& entry = uikit::element("Entry", nameWindow, 0, 0, 680, 96);
    entry.setActive(false);
    entry.addComponent<LayoutElement>().preferredHeight = 96;
    uikit::panel(entry, p.control, 22);
    entry.addComponent<Button>().pressedTint = {255, 255, 255, 255};
    GameObject& selected = uikit::element("Selected", entry, 0, 0, 680, 96);
    selected.getComponent<RectTransform>()->stretch();
    Image& selectImg = uikit::panel(selected, Color{250, 226, 190, 255}, 22);
    selectImg.raycastTarget = false;
    // The name stops short of the right end, where an unavailable entry says so.
    Text& entryText =
        uikit::label("Label", entry, 84, 0, 380, 96, "", 36, TextChoixJoueurMgr::kRest, true);
    GameObject& icon = uikit::element("Icon", entryText.gameObject(), -52, 30, 36, 36);
    uikit::panel(icon, TextChoixJoueurMgr::kRest, 18).raycastTarget = false;
    GameObject& taken = uikit::element("NotAvailable", entry, 0, 0, 680, 96);
    taken.getComponent<RectTransform>()->stretch();
    Image& takenImg = uikit::panel(taken, Color{10, 12, 18, 190}, 22);
    takenImg.raycastTarget = false;
    localize(uikit::label("Text", taken, 476, 0, 180, 96, "SETUP_NAME_TAKEN", 28, p.mutedText,
                          false, TextAnchor::MiddleRight));
    taken.setActive(false);
    auto& feedback = entry.addComponent<TextChoixJoueurMgr>();
    feedback.selectImg = &selectImg;
    auto& notify = entry.addComponent<NotifyName>();
    notify.itemText = &entryText;
    notify.textChoixjoueurMgr = &feedback;
    notify.icoNotDispo = &takenImg;
    entry.addComponent<NameEntryPick>().dialogs = &dialogManager;

    auto& filler = nameDialog->addComponent<PlayerListFiller>();
    filler.content = &entries;
    filler.entryTemplate = &entry;
    Button& closeNames =
        localize(uikit::button("Close", nameWindow, 220, 724, 360, "CANCEL", false));
    bindClick(closeNames, [ask] {
        if (ask) ask->HideDialog();
    });
    nameDialog->setActive(false);
    Ref<GameObject> nameDialogRef(nameDialog);
    for (auto [button, number] : {std::pair{white.name, 1}, std::pair{black.name, 2}})
        bindClick(*button, [slots, ask, nameDialogRef, number = number] {
            if (!slots || !ask || !nameDialogRef) return;
            if (number == 1)
                slots->EnvoyerNumJoueur1();
            else
                slots->EnvoyerNumJoueur2();
            ask->ShowAsDialog(*nameDialogRef);
        });

    // ---- The pawn list.
    GameObject* pawnDialog = nullptr;
    GameObject& pawnWindow =
        dialogWindow("ChoixPionDialog", dialogs, 510, 170, 900, 740, pawnDialog);
    heading("Title", pawnWindow, 48, 32, 804, "SETUP_CHOOSE_PAWN", 48);
    Text& whose =
        uikit::label("Whose", pawnWindow, 48, 100, 804, 56, "", uikit::kTextSize, p.mutedText);
    pawnDialog->addComponent<Pion>();
    auto& pawnLoader = pawnDialog->addComponent<LoadingChoixPion>();
    auto& marks = pawnDialog->addComponent<PawnChoiceMarks>();
    marks.slot = &slot;
    marks.preview1 = white.preview;
    marks.preview2 = black.preview;
    marks.whose = &whose;
    for (int i = 0; i < 6; ++i) {
        const float x = 120 + static_cast<float>(i % 3) * 240;
        const float y = 180 + static_cast<float>(i / 3) * 240;
        GameObject& b = uikit::element("Pawn" + std::to_string(i), pawnWindow, x, y, 180, 180);
        Image& frameImg = uikit::panel(b, p.control, 90);
        auto& button = b.addComponent<Button>();
        button.targetGraphic = &frameImg;
        GameObject& chosen = uikit::element("Chosen", b, 0, 0, 180, 180);
        uikit::panel(chosen, p.accent, 90).raycastTarget = false;
        chosen.setActive(false);
        Image& pawnPicture = picture("Picture", b, 16, 16, 148, 148);
        auto& pawn = b.addComponent<NotifyPawnNumber>();
        pawn.numPlayer = &slot;
        pawn.receiverSpriteJ1 = white.preview;
        pawn.receiverSpriteJ2 = black.preview;
        pawn.sender = &pawnPicture;
        Ref<NotifyPawnNumber> pawnRef(&pawn);
        bindClick(button, [pawnRef] {
            if (pawnRef) pawnRef->SetPawnSprite();
        });
        pawnLoader.gopion.emplace_back(&pawnPicture);
        marks.buttons.emplace_back(&pawn);
        refs.pawnButtons.emplace_back(&button);
    }
    Button& closePawns = localize(uikit::button("Done", pawnWindow, 270, 632, 360, "SETUP_DONE"));
    bindClick(closePawns, [ask] {
        if (ask) ask->HideDialog();
    });
    pawnDialog->setActive(false);
    Ref<GameObject> pawnDialogRef(pawnDialog);
    for (auto [button, number] : {std::pair{white.pawns, 1}, std::pair{black.pawns, 2}})
        bindClick(*button, [slots, ask, pawnDialogRef, number = number] {
            if (!slots || !ask || !pawnDialogRef) return;
            if (number == 1)
                slots->EnvoyerNumJoueur1();
            else
                slots->EnvoyerNumJoueur2();
            ask->ShowAsDialog(*pawnDialogRef);
        });

    // ---- The theme list; SelectBoard asks for the dialog by this name.
    GameObject* boardDialog = nullptr;
    GameObject& boardWindow =
        dialogWindow(SelectBoard::kDialogName, dialogs, 220, 250, 1480, 580, boardDialog);
    heading("Title", boardWindow, 48, 32, 1384, "SETUP_CHOOSE_BOARD", 48);
    auto& themeMarks = boardDialog->addComponent<ThemeChoiceMarks>();
    for (std::size_t i = 0; i < kThemes.size(); ++i) {
        const std::string theme = kThemes[i];
        const float x = 40 + static_cast<float>(i) * 360;
        GameObject& slotObject = uikit::element("Theme" + theme, boardWindow, x, 130, 320, 180);
        GameObject& chosen = uikit::element("Chosen", slotObject, -12, -12, 344, 204);
        uikit::panel(chosen, p.accent, 20).raycastTarget = false;
        chosen.setActive(false);
        GameObject& thumb = uikit::element("Thumbnail", slotObject, 0, 0, 320, 180);
        auto& thumbImage = thumb.addComponent<Image>();
        thumbImage.sprite = theme;  // the theme is the picture's name
        auto& button = thumb.addComponent<Button>();
        auto& select = thumb.addComponent<SelectBoard>();
        Ref<SelectBoard> selectRef(&select);
        bindClick(button, [selectRef, ask] {
            if (!selectRef) return;
            selectRef->SetBoardSelected();
            if (ask) ask->HideDialog();
        });
        localize(uikit::label("Name", boardWindow, x, 330, 320, 64, "THEME_" + theme,
                              uikit::kTextSize, p.text, true, TextAnchor::MiddleCenter));
        themeMarks.thumbnails.emplace_back(&select);
        refs.themeButtons.emplace_back(&button);
    }
    Button& closeBoards =
        localize(uikit::button("Close", boardWindow, 560, 440, 360, "CANCEL", false));
    bindClick(closeBoards, [ask] {
        if (ask) ask->HideDialog();
    });
    boardDialog->setActive(false);
    Ref<GameObject> boardDialogRef(boardDialog);
    bindClick(*refs.chooseBoard, [ask, boardDialogRef] {
        if (ask && boardDialogRef) ask->ShowAsDialog(*boardDialogRef);
    });

    // ---- The profiles page.
    GameObject& profilesPage = page("Profiles", screens);
    auto& store = profilesPage.addComponent<PersitanceChecker>();
    filler.store = &store;
    Button& profilesBack =
        localize(uikit::button("Back", profilesPage, 96, 40, 240, "BACK", false));
    bindClick(profilesBack, [nav] {
        if (nav) nav->HistoryBack();
    });
    localize(uikit::label("Title", profilesPage, 380, 40, 1000, 112, "PLAYER_PROFILES",
                          uikit::kTitleSize, p.text, true));

    GameObject& listCard = card("ListCard", profilesPage, 96, 184, 568, 820);
    heading("Title", listCard, 48, 32, 472, "PROFILE_LIST", 40);
    GameObject& view = uikit::element("Rows", listCard, 48, 120, 472, 660);
    uikit::panel(view, p.background, 20);
    view.addComponent<RectMask>();
    GameObject& rows = GameObject::create("Content", &view);
    auto& rowsRect = rows.addComponent<RectTransform>();
    rowsRect.anchorMin = {0, 1};
    rowsRect.anchorMax = {1, 1};
    rowsRect.pivot = {0.5f, 1};
    rowsRect.anchoredPosition = {0, 0};
    auto& grid = rows.addComponent<GridLayoutGroup>();
    grid.cellSize = {DynamicScrollViewProfils::kContentWidth, 104};
    grid.spacing = {0, 12};
    grid.columns = 1;
    grid.padding = {0, 0, 16, 0};
    auto& rowScroll = view.addComponent<ScrollRect>();
    rowScroll.content = &rowsRect;

    GameObject& row =
        uikit::element("Row", listCard, 0, 0, DynamicScrollViewProfils::kContentWidth, 104);
    row.setActive(false);
    uikit::panel(row, p.control, 22).raycastTarget = false;
    uikit::label("NamePlayer", row, 28, 0, 270, 104, "", 36, p.text, true);
    Button& remove = uikit::button("Delete", row, 306, 4, 96, "\u2715", false);
    remove.gameObject().getComponent<RectTransform>()->sizeDelta = {96, 96};
    remove.gameObject().addComponent<DeleteRowButton>();
    row.addComponent<SupprList>();

    GameObject& addCard = card("AddCard", profilesPage, 712, 184, 1112, 820);
    heading("NewTitle", addCard, 48, 32, 1016, "PROFILE_NEW", 40);
    InputField& newName = uikit::inputField("NewName", addCard, 48, 120, 640, "PROFILE_NAME");
    localize(*newName.placeholder->getComponent<Text>());
    Button& add = localize(uikit::button("Add", addCard, 720, 112, 344, "PROFILE_ADD"));
    Text& hint = localize(uikit::label("SeparatorHint", addCard, 48, 232, 1016, 64,
                                       DynamicScrollViewProfils::kSeparatorHintKey,
                                       uikit::kTextSize, p.accent));
    hint.gameObject().setActive(false);
    heading("MainTitle", addCard, 48, 360, 1016, "PROFILE_MAIN_PLAYER", 40);
    Dropdown& mainPlayer = uikit::dropdown("MainPlayer", addCard, 48, 448, 640, {});

    auto& profiles = profilesPage.addComponent<DynamicScrollViewProfils>();
    profiles.item = &row;
    profiles.nameCreate = newName.textComponent;
    profiles.playerMain = mainPlayer.captionText;
    profiles.listPlayersDropdown = &mainPlayer;
    profiles.gridLayout = &grid;
    profiles.scrollContent = &rowsRect;
    profiles.scrollRect = &rowScroll;
    profiles.pers = &store;
    profiles.nameHint = &hint.gameObject();
    Ref<DynamicScrollViewProfils> profilesRef(&profiles);
    Ref<InputField> newNameRef(&newName);
    Ref<GameObject> hintRef(&hint.gameObject());
    bindClick(add, [profilesRef, newNameRef, hintRef] {
        DynamicScrollViewProfils* list = profilesRef.get();
        InputField* field = newNameRef.get();
        if (!list || !field) return;
        const std::size_t before = list->pers ? list->pers->profilList.size() : 0;
        list->AddNewElement();
        // The field empties for the next name once this one is in the list.
        if (list->pers && list->pers->profilList.size() > before) field->setText("");
    });
    mainPlayer.onValueChanged
        .subscribe([profilesRef](int) {
            if (profilesRef) profilesRef->SetJoueurMaitre();
        })
        .release();
    profilesPage.setActive(false);

    refs.name1 = white.name;
    refs.name2 = black.name;
    refs.pawns1 = white.pawns;
    refs.pawns2 = black.pawns;
    refs.start = &start;
    refs.whiteFirst = white.first;
    for (std::size_t i = 0; i < 3; ++i) {
        refs.strength1[i] = white.strength[i];
        refs.strength2[i] = black.strength[i];
    }
    refs.blackFirst = black.first;
    refs.games = &games;
    refs.clearVela = &clearVela;
    refs.velaShown = &velaShown;
    refs.nameDialog = nameDialog;
    refs.pawnDialog = pawnDialog;
    refs.boardDialog = boardDialog;
    refs.playerList = &entries;
    refs.closeNames = &closeNames;
    refs.closePawns = &closePawns;
    refs.closeBoards = &closeBoards;
    refs.profilesPage = &profilesPage;
    refs.newName = &newName;
    refs.addProfile = &add;
    refs.profilesBack = &profilesBack;
    refs.profileRows = &rows;
    refs.separatorHint = &hint.gameObject();
    refs.mainPlayer = &mainPlayer;
    (void)scene;
}
