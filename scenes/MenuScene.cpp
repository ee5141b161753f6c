// "Menu": the home menu.
#include <algorithm>
#include <utility>

#include "audio/MenuSoundManager.h"
#include "audio/PanelSounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "localization/TextLocalization.h"
#include "scenes/GameRecording.h"
#include "scenes/GamesScene.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "screens/QuitOnEscape.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenAnimator.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"
#include "setup/SceneButtons.h"
#include "startup/CallToActionManager.h"

using namespace engine;

namespace {

constexpr float kColumnX = 1060;
constexpr float kColumnW = 720;
constexpr float kRowStep = 132;

// A scene button: its Call component on the button's object, the click bound
// to it. A scene that this build does not have leaves the button disabled.
template <class Call>
Button& sceneButton(const std::string& name, GameObject& page, int row, const std::string& key,
                    bool primary, const char* scene, void (Call::*call)()) {
    auto holder = std::make_shared<Ref<Call>>();
    Button& b = menukit::button(name, page, kColumnX, 150 + kRowStep * row, kColumnW, key, primary,
                                menukit::leaving([holder, call] {
                                    if (Call* c = holder->get()) (c->*call)();
                                }));
    *holder = &b.gameObject().addComponent<Call>();
    b.interactable = Engine::instance().scenes().hasScene(scene);
    return b;
}

// On the rating prompt's panel: however it comes up (the prompt shows it by
// activating it), it is shown as the dialog manager's dialog, so no other
// question opens over it and the page below takes no Escape meanwhile.
class ShownAsDialog : public CloneableComponent<ShownAsDialog> {
public:
    Ref<UIDialogManager> dialogs;

protected:
    void onEnable() override {
        UIDialogManager* m = dialogs.get();
        if (!m || m->currentDialog.get() == &gameObject()) return;
        if (!m->ShowAsDialog(gameObject())) {
            // Another question is up: this one waits for the next launch.
            Log::info("menu: the rating prompt gives way to another dialog");
            gameObject().setActive(false);
        }
    }
};

// Made once per run, with the first home menu: the prompt counts launches,
// and coming back to the menu from another scene is not one.
constexpr const char* kLaunchCounted = "Launch counted";

// The rating prompt over the home menu: Rate, Later, Never. Never is Rate
// without the page: the prompt does not come back.
void ratingPrompt(GameObject& canvas, const menukit::Dialogs& dialogs) {
    if (Engine::instance().scenes().find(kLaunchCounted, true)) return;
    GameObject::create(kLaunchCounted).dontDestroyOnLoad();

    const uikit::Palette& p = uikit::palette();
    GameObject& panel = GameObject::create("Rating prompt", &dialogs.manager->gameObject());
    panel.addComponent<RectTransform>().stretch();
    panel.addComponent<Image>().color = {6, 8, 14, 190};
    panel.addComponent<DialogClicOutside>();
    panel.addComponent<PanelSounds>();
    GameObject& window =
        uikit::element("Window", panel, (menukit::kScreenW - 1240) / 2, 270, 1240, 540);
    uikit::panel(window, p.panel, 40).shaded = true;
    menukit::text("Title", window, 64, 48, 1112, 96, "RATE_TITLE", 56, p.text, true,
                  TextAnchor::MiddleCenter);
    menukit::text("Message", window, 64, 160, 1112, 140, "RATE_MESSAGE", 40, p.mutedText, false,
                  TextAnchor::MiddleCenter);

    auto& prompt = canvas.addComponent<CallToActionManager>();
    prompt.CallDialog = &panel;
    const Ref<CallToActionManager> promptRef(&prompt);
    const Ref<UIDialogManager> manager = dialogs.manager;
    auto answer = [promptRef, manager](const char* what, void (*act)(CallToActionManager&)) {
        return [promptRef, manager, what, act] {
            Log::info(std::string("menu: rating prompt, ") + what);
            if (UIDialogManager* m = manager.get()) m->HideDialog();
            if (CallToActionManager* c = promptRef.get()) act(*c);
        };
    };
    menukit::button("Rate", window, 64, 380, 360, "RATE_NOW", true,
                    answer("rate", [](CallToActionManager& c) { c.rate(); }));
    menukit::button("Later", window, 440, 380, 360, "RATE_LATER", false,
                    answer("later", [](CallToActionManager& c) { c.postpone(); }));
    menukit::button("Never", window, 816, 380, 360, "RATE_NEVER", false,
                    answer("never", [](CallToActionManager& c) {
                        // As after a rating, without opening the page.
                        (void)c;
                        Settings& s = Settings::instance();
                        s.setInt(CallToActionManager::LAUNCH_COUNT_KEY,
                                 CallToActionManager::RATED_COUNT);
                        s.save();
                    }));
    panel.addComponent<ShownAsDialog>().dialogs = manager;
    panel.setActive(false);
}

// "Ravo against Noro", then "Old paper · move 12": the game offered again,
// in the selected language, each line on one line of `label` (the names cut
// to share what the rest of theirs leaves). The move is the round the game
// stands in.
std::string resumedGame(const GameFile& game, const Text& label) {
    const std::string theme = gameTheme(game.theme);
    const std::string round = std::to_string(game.game.turns.size() / 2 + 1);
    const std::string text = TextLocalization::Get("RESUME_GAME");
    auto fill = [&](std::string s, const std::string& white, const std::string& black) {
        for (auto [mark, value] : {std::pair<const char*, const std::string*>{"{0}", &white},
                                   {"{1}", &black},
                                   {"{2}", &theme},
                                   {"{3}", &round}})
            if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, 3, *value);
        return s;
    };
    // The line that holds the names.
    std::size_t from = text.rfind('\n', text.find("{0}"));
    from = from == std::string::npos ? 0 : from + 1;
    const std::size_t to = std::min(text.find('\n', from), text.size());
    const std::string names = text.substr(from, to - from);
    // A little short of the label's width: drawn at another scale the text
    // takes a little more room than measured here.
    const auto* rt = label.gameObject().getComponent<RectTransform>();
    const float width = (rt ? rt->width() : 0.0f) * 0.94f;
    constexpr float kUncut = 1e9f;  // line breaks and controls go, nothing else
    std::string white = oneLine(game.whiteName, label, kUncut);
    std::string black = oneLine(game.blackName, label, kUncut);
    if (width > 0 && label.widthOf(fill(names, white, black)) > width) {
        const float room = std::max(0.0f, width - label.widthOf(fill(names, "", "")));
        const float w = label.widthOf(white), b = label.widthOf(black);
        if (w <= room / 2) {
            black = oneLine(black, label, room - w);
        } else if (b <= room / 2) {
            white = oneLine(white, label, room - b);
        } else {
            white = oneLine(white, label, room / 2);
            black = oneLine(black, label, room / 2);
        }
    }
    return fill(text, white, black);
}

// A local game that was not finished (the game crashed, or was closed) is
// offered again as the menu starts (its dialogs take questions only once
// awake); no removes it. A damaged save is set aside as the menu is built,
// and the menu opens as usual.
class ResumeQuestion : public CloneableComponent<ResumeQuestion> {
public:
    menukit::Dialogs dialogs;
    Ref<MenuSoundManager> sounds;
    std::shared_ptr<GameInProgress> saved;

protected:
    void start() override {
        const std::filesystem::path file = GameRecording::inProgressFile();
        std::string message = TextLocalization::Get("RESUME_MESSAGE");
        if (const UIDialogManager* m = dialogs.manager.get(); m && m->message)
            message += "\n" + resumedGame(saved->game, *m->message);
        menukit::askComposed(
            dialogs, sounds, DialogType::YES_NO, "RESUME_TITLE", message,
            [saved = saved, file](DialogAnswer a) {
                if (a == DialogAnswer::YES) {
                    const std::string theme = GameRecording::prepareResume(*saved);
                    Log::info("menu: resuming the game in progress in " + theme);
                    menukit::leaving([theme] { LoadScene::instance().callScene(theme); })();
                } else if (a == DialogAnswer::NO) {
                    removeGameInProgress(file);
                }
            });
    }
};

// Whether a game is offered.
bool resumeOffer(GameObject& canvas, const menukit::Dialogs& dialogs,
                 const Ref<MenuSoundManager>& sounds) {
    LoadedGame loaded = loadGameInProgress(GameRecording::inProgressFile());
    if (!loaded.game) return false;
    Log::info("menu: a game in progress is offered (" +
              std::to_string(loaded.game->game.game.turns.size()) + " turns)");
    auto& q = canvas.addComponent<ResumeQuestion>();
    q.dialogs = dialogs;
    q.sounds = sounds;
    q.saved = std::make_shared<GameInProgress>(std::move(*loaded.game));
    return true;
}

}  // namespace

void buildMenuScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    const menukit::SceneRoot root = menukit::sceneRoot(LoadScene::SCENE_HOME);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();
    const menukit::Dialogs dialogs = menukit::dialogs(canvas);
    Ref<QuitOnEscape> quitter(&dialogs.manager->gameObject().addComponent<QuitOnEscape>());

    GameObject& home = menukit::page("Home", screens, true);

    // The game's name on the left, the choices on the right.
    GameObject& emblem = uikit::element("Emblem", home, 300, 170, 320, 320);
    auto& emblemImage = emblem.addComponent<Image>();
    emblemImage.sprite = "emblem";
    emblemImage.preserveAspect = true;
    emblemImage.raycastTarget = false;
    menukit::text("Title", home, 80, 520, 760, 160, "GAME_TITLE", 128, p.text, true,
                  TextAnchor::MiddleCenter);
    menukit::text("Tagline", home, 80, 690, 760, 120, "GAME_TAGLINE", 36, p.mutedText, false,
                  TextAnchor::MiddleCenter);

    const bool local = Engine::instance().scenes().hasScene(LoadScene::SCENE_LAUNCHER);
    const bool online = Engine::instance().scenes().hasScene(LoadScene::SCENE_LOBBY);
    // The first choice stands out, once it leads somewhere.
    sceneButton<CallLauncher>("Play local", home, 0, "MENU_PLAY_LOCAL", local,
                              LoadScene::SCENE_LAUNCHER, &CallLauncher::callLauncher);
    sceneButton<CallLobby>("Play online", home, 1, "MENU_PLAY_ONLINE", false,
                           LoadScene::SCENE_LOBBY, &CallLobby::callLobby);
    sceneButton<CallOptions>("Options", home, 2, "MENU_OPTIONS", false, LoadScene::SCENE_OTPTIONS,
                             &CallOptions::callOptions);
    sceneButton<CallInfos>("Infos", home, 3, "MENU_INFOS", false, LoadScene::SCENE_INFOS,
                           &CallInfos::callInfos);
    sceneButton<CallRules>("Rules", home, 4, "MENU_RULES", false, LoadScene::SCENE_RULES,
                           &CallRules::callRules);

    // Quit, from the button or the back key, always through the question.
    const Ref<MenuSoundManager> sounds = root.sounds;
    auto askQuit = [dialogs, sounds, quitter] {
        menukit::ask(dialogs, sounds, DialogType::YES_NO, "QUIT_TITLE", "QUIT_MESSAGE",
                     [quitter](DialogAnswer a) {
                         if (QuitOnEscape* q = quitter.get()) q->callBack(a);
                     });
    };
    // The games played on this device, to look back on.
    menukit::button("Games", home, kColumnX, 150 + kRowStep * 5, kColumnW, "MENU_GAMES", false,
                    menukit::leaving([] { LoadScene::instance().callScene(kGamesScene); }))
        .interactable = Engine::instance().scenes().hasScene(kGamesScene);
    menukit::button("Quit", home, kColumnX, 150 + kRowStep * 6, kColumnW, "MENU_QUIT", false,
                    askQuit);
    home.getComponent<UIScreen>()->backOnEscape = false;
    home.addComponent<EscapeAction>().action = askQuit;

    if (!local || !online)
        menukit::text("Not yet", home, 80, 830, 760, 100, "MENU_NOT_YET", 32, p.mutedText, false,
                      TextAnchor::UpperCenter);

    // The rating prompt waits while a game is offered: one question at a time.
    if (!resumeOffer(canvas, dialogs, root.sounds)) ratingPrompt(canvas, dialogs);

    menukit::loadingPage(canvas, screens);
}
