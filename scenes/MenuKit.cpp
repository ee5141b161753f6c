/*
 * Gives the menu scenes their shared running parts and the builders that put them together.
 * sceneRoot() makes the canvas with its start-up, music, sound and logging components; pages,
 * dialogs and buttons are then built beneath it, with captions given as localization keys. A click
 * plays its sound, is logged and then runs its action; an action wrapped by leaving() first hands
 * the scene's loading page to LoadScene. Two helpers outlive the scene that made them: the music
 * object, which later scenes find by name, and PageOnArrival, which waits for a named scene, opens
 * a page there and destroys itself.
 */
#include "scenes/MenuKit.h"

#include <chrono>
#include <cstdio>

#include "audio/MenuClips.h"
#include "audio/MenuSoundManager.h"
#include "audio/MusicManager.h"
#include "audio/PanelSounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "localization/GameInit.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "scenes/NavDemo.h"
#include "screens/ClickBinding.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenAnimator.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"
#include "setup/SceneButtons.h"

using namespace engine;

// ---- EscapeAction ----------------------------------------------------------

void EscapeAction::update() {
    if (Input::getKeyDown(Key::Escape)) {
        // The press decides who owns the key. If a dialog is up at key down, the release is
        // ignored here too, even when that dialog has closed in between; otherwise one Escape
        // would close the dialog and also run the page's action.
        const UIDialogManager* d = scenes().findComponent<UIDialogManager>();
        pressedHere_ = !(d && d->dialogShown());
    }
    if (!Input::getKeyUp(Key::Escape)) return;
    // The flag is taken and cleared on each release, so a release whose press this component did
    // not see does nothing.
    const bool mine = pressedHere_;
    pressedHere_ = false;
    if (!mine) return;
    const UIScreen* page = gameObject().getComponentInParent<UIScreen>();
    const UIScreenManager* m = page ? page->uiManager.get() : nullptr;
    // The screen manager may have used this same key release to go back. Running the action as
    // well would make one press count twice. Without a UIScreen above this object there is no
    // manager to ask, and the action runs.
    if (m && m->wentBackOnEscapeThisFrame()) return;
    if (action) action();
}

// A press followed by disabling must not be completed by a release after the component is enabled
// again.
void EscapeAction::onDisable() {
    pressedHere_ = false;
}

// ---- MenuMusic -------------------------------------------------------------

void MenuMusic::start() {
    startTask(resume());
}

// Starts the music one frame after start(). The first scene to get here creates the object, which
// survives scene changes; a later scene finds it by name and only calls startMusic(), so there is
// one music object, not one per scene.
Task MenuMusic::resume() {
    co_await nextFrame();
    GameObject* o = scenes().find(kObjectName, true);
    if (!o) {
        o = &GameObject::create(kObjectName);
        o->dontDestroyOnLoad();
        auto& source = o->addComponent<AudioSource>();
        source.clip = MenuClips::music();
        source.loop = true;
        o->addComponent<MusicManager>();
    }
    if (auto* m = o->getComponent<MusicManager>()) m->startMusic();
}

// ---- FirstFrameLog ---------------------------------------------------------

namespace {
// The function-local static is set on the first call, so the stamp is valid even if markStart()
// has not run; times then count from that first use.
std::chrono::steady_clock::time_point& startStamp() {
    static std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
    return t;
}
}  // namespace

void FirstFrameLog::markStart() {
    startStamp() = std::chrono::steady_clock::now();
}

double FirstFrameLog::secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startStamp()).count();
}

// Logs the time to the first drawn frame, in seconds with three decimals: 2.5 is written as
// "2.500".
void FirstFrameLog::start() {
    // afterFrame comes once the frame has been drawn (and presented).
    drawn_ = engine().hooks.afterFrame.subscribe([this] {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", secondsSinceStart());
        Log::info("scene flow: \"" + sceneName + "\" first frame drawn at " + seconds + " s");
        // Ends the subscription from within its own callback, so the line is logged once per
        // start() and not on every frame.
        drawn_.reset();
    });
}

// The callback captures `this`, so it must not stay subscribed when the component is disabled
// before the first frame is drawn.
void FirstFrameLog::onDisable() {
    drawn_.reset();
}

// ---- LoaderPage, LoaderLink ------------------------------------------------

void LoaderPage::EnableMe() {
    if (auto* page = gameObject().getComponent<UIScreen>()) page->EnableMe();
}

// The notice is hidden on each opening and appears only after `noticeDelay`, so a load shorter
// than the delay shows the page without it.
void LoaderPage::onEnable() {
    if (GameObject* n = notice.get()) n->setActive(false);
    startTask(showNotice());
}

void LoaderPage::onDisable() {
    if (GameObject* n = notice.get()) n->setActive(false);
}

Task LoaderPage::showNotice() {
    co_await realtimeSeconds(noticeDelay);
    if (GameObject* n = notice.get()) n->setActive(true);
}

// Names the page LoadScene is to use as its blank page. leaving() calls this just before the
// action that changes scene.
void LoaderLink::arm() {
    LoadScene::instance().blankPage = page.get();
}

// ---- PageOnArrival ---------------------------------------------------------

PageOnArrival& PageOnArrival::expect(const std::string& scene, const std::string& page) {
    GameObject& o = GameObject::create("Page on arrival");
    o.dontDestroyOnLoad();
    auto& p = o.addComponent<PageOnArrival>();
    p.scene = scene;
    p.page = page;
    return p;
}

void PageOnArrival::start() {
    // Unscaled time keeps the deadline independent of the game's time scale.
    giveUpAt_ = time().unscaledTime() + patience;
    startTask(wait());
}

// Gives the manager that lists a screen whose object is named `page`, or null while another scene
// is active or no manager lists it yet. Empty entries in a manager's list are skipped.
UIScreenManager* PageOnArrival::arrived() const {
    if (scenes().activeScene() != scene) return nullptr;
    // The manager of that page, once started (its pages are listed then).
    for (UIScreenManager* m : scenes().findComponents<UIScreenManager>())
        for (const auto& s : m->screens)
            if (s && s->gameObject().name() == page) return m;
    return nullptr;
}

// Made outside the coroutine: g++ 12 destroys the captures of a lambda
// written inside a co_await expression twice.
UntilAwaitable PageOnArrival::arrival() {
    return until([this] { return arrived() || time().unscaledTime() > giveUpAt_; });
}

Task PageOnArrival::wait() {
    co_await arrival();
    // The wait ends on arrival or on timeout, so arrived() is asked again to tell which. If both
    // hold at once, the page is still shown. The object is destroyed either way.
    if (UIScreenManager* m = arrived())
        m->EnableScreen(page);
    else
        Log::warning("PageOnArrival: \"" + scene + "\" did not come; \"" + page + "\" not shown");
    gameObject().destroy();
}

// ---- builders --------------------------------------------------------------

namespace menukit {

Text& localize(Text& label) {
    label.gameObject().addComponent<TextLocalize>();
    return label;
}

// Works on a direct caption object named "Text"; a button without one is returned unchanged.
Button& localize(Button& b) {
    if (GameObject* caption = b.gameObject().findChild("Text"))
        if (Text* t = caption->getComponent<Text>()) localize(*t);
    return b;
}

Text& heading(const std::string& name, GameObject& parent, float x, float y, float w,
              const std::string& key, float size) {
    return localize(
        uikit::label(name, parent, x, y, w, 64, key, size, uikit::palette().text, true));
}

Text& muted(const std::string& name, GameObject& parent, float x, float y, float w, float h,
            const std::string& key, float size) {
    return localize(uikit::label(name, parent, x, y, w, h, key, size, uikit::palette().mutedText));
}

GameObject& card(const std::string& name, GameObject& parent, float x, float y, float w, float h) {
    GameObject& o = uikit::element(name, parent, x, y, w, h);
    // The card is only a backing, so it is taken out of pointer hit testing.
    uikit::panel(o, uikit::palette().panel, 32).raycastTarget = false;
    return o;
}

Text& text(const std::string& name, GameObject& parent, float x, float y, float w, float h,
           const std::string& key, float size, Color color, bool bold, TextAnchor align) {
    return localize(uikit::label(name, parent, x, y, w, h, key, size, color, bold, align));
}

// The result is dereferenced unchecked: the button must have a Text on it or below it. The `true`
// argument is there to include inactive objects in the search.
Text& captionOf(Button& button) {
    return *button.gameObject().getComponentInChildren<Text>(true);
}

Button& button(const std::string& name, GameObject& parent, float x, float y, float w,
               const std::string& key, bool primary, std::function<void()> action, Press sound) {
    Button& b = uikit::button(name, parent, x, y, w, key, primary);
    localize(captionOf(b));
    // The sound manager is looked up at each click, not captured, so a scene without one just
    // stays silent. The sound comes before the action, which may close the page or leave the
    // scene. The log carries the object name, not the localized caption.
    bindClick(b, [name, sound, action = std::move(action)] {
        if (sound != Press::Silent)
            if (auto* s = Engine::instance().scenes().findComponent<MenuSoundManager>())
                sound == Press::Back ? s->playCancel() : s->playNeutrum();
        Log::info("menu: \"" + name + "\" pressed");
        if (action) action();
    });
    return b;
}

SceneRoot sceneRoot(const std::string& sceneName, bool boot) {
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = uikit::canvas(sceneName, p.background);
    GameObject::create("Game init", &canvas).addComponent<GameInit>();
    canvas.addComponent<FirstFrameLog>().sceneName = sceneName;
    // A boot scene stops here: no background picture, menu sounds or music. Its sound reference is
    // empty, which askComposed() allows for.
    if (boot) return {&canvas, {}};

    if (GameObject* bg = canvas.findChild("Background")) {
        auto* img = bg->getComponent<Image>();
        img->sprite = "menu_background";
        img->color = {255, 255, 255, 255};
    }
    LoadScene::instance();

    GameObject& soundsObject = GameObject::create("Menu sounds", &canvas);
    soundsObject.addComponent<AudioSource>();
    auto& sounds = soundsObject.addComponent<MenuSoundManager>();
    sounds.neutrumSound = MenuClips::neutrum();
    sounds.yesSound = MenuClips::yes();
    sounds.noSound = MenuClips::no();
    sounds.cancelSound = MenuClips::cancel();
    sounds.pageSound = MenuClips::page();
    sounds.openSound = MenuClips::dialogOpen();
    sounds.closeSound = MenuClips::dialogClose();

    canvas.addComponent<MenuMusic>();
    return {&canvas, Ref<MenuSoundManager>(&sounds)};
}

// The home page stays active and is silent on its first opening, since it opens with the scene and
// not by a click. Other pages start inactive until they are shown.
GameObject& page(const std::string& name, GameObject& screens, bool home) {
    GameObject& p = GameObject::create(name, &screens);
    p.addComponent<RectTransform>().stretch();
    p.addComponent<UIScreen>();
    addPanelMotion(p, PanelMotion::Page);
    auto& sounds = p.addComponent<PanelSounds>();
    sounds.page = true;
    sounds.silentFirstOpen = home;
    if (!home) p.setActive(false);
    return p;
}

UIScreenManager& screens(GameObject& canvas) {
    GameObject& s = GameObject::create("Screens", &canvas);
    s.addComponent<RectTransform>().stretch();
    auto& m = s.addComponent<UIScreenManager>();
    m.defaultPage = 0;
    return m;
}

// Built like any other page, but Escape cannot leave it and its panel sounds are off. page() has
// already made it inactive, so `notice` is set before the page is first shown. The link goes on
// the canvas and not on this page, since leaving() needs it while the page is still hidden.
void loadingPage(GameObject& canvas, GameObject& screens) {
    GameObject& p = page("Loading", screens, false);
    p.getComponent<UIScreen>()->backOnEscape = false;
    p.getComponent<PanelSounds>()->setEnabled(false);
    Text& notice = text("Notice", p, 0, 480, kScreenW, 120, "LOADING", 48,
                        uikit::palette().mutedText, false, TextAnchor::MiddleCenter);
    auto& loader = p.addComponent<LoaderPage>();
    loader.notice = &notice.gameObject();
    canvas.addComponent<LoaderLink>().page = &loader;
}

void titleBar(GameObject& page, const std::string& titleKey, std::function<void()> back) {
    const uikit::Palette& p = uikit::palette();
    text("Title", page, 360, 40, 1200, 112, titleKey, uikit::kTitleSize, p.text, true,
         TextAnchor::MiddleCenter);
    button("Back", page, 48, 40, 280, "BACK", false, std::move(back), Press::Back);
}

Dialogs dialogs(GameObject& canvas) {
    const uikit::Palette& p = uikit::palette();
    GameObject& root = GameObject::create("Dialogs", &canvas);
    root.addComponent<RectTransform>().stretch();
    auto& manager = root.addComponent<UIDialogManager>();

    // A dimming backdrop that takes stray clicks, and the window with its
    // title, message and answers.
    GameObject& generic = GameObject::create("Generic dialog", &root);
    generic.addComponent<RectTransform>().stretch();
    auto& backdrop = generic.addComponent<Image>();
    backdrop.color = {6, 8, 14, 190};
    generic.addComponent<DialogClicOutside>();
    auto& question = generic.addComponent<UserDialog>();
    addPanelMotion(generic, PanelMotion::Dialog);
    generic.addComponent<PanelSounds>();
    // Centred on the 1920 x 1080 canvas: (1920 - 1120) / 2 = 400 at each side, and 290 above and
    // below the 500 high window. Inside it the message ends at 160 + 160 = 320, just above the
    // answers at 328.
    GameObject& window = uikit::element("Window", generic, (kScreenW - 1120) / 2, 290, 1120, 500);
    uikit::panel(window, p.panel, 40).shaded = true;
    Text& title = uikit::label("Title", window, 64, 48, 992, 96, "", 56, p.text, true,
                               TextAnchor::MiddleCenter);
    // Three lines: a question may name what it is about.
    Text& message = uikit::label("Message", window, 64, 160, 992, 160, "", 40, p.mutedText, false,
                                 TextAnchor::MiddleCenter);
    GameObject& row = uikit::element("Answers", window, 32, 328, 1056, 112);
    row.addComponent<CentredRow>();
    // The click handlers hold a Ref and not a plain reference, so a click after the dialog is gone
    // does nothing.
    Ref<UserDialog> answer(&question);
    // The three answers differ only in caption, style and the UserDialog method called. The helper
    // captures by reference because it is used only within this function; the click handler
    // outlives it and so copies `answer` and `give`.
    auto answerButton = [&](const std::string& name, const std::string& key, bool primary,
                            void (UserDialog::*give)()) -> Button& {
        return button(
            name, row, 0, 0, 300, key, primary,
            [answer, give] {
                if (UserDialog* d = answer.get()) (d->*give)();
            },
            Press::Silent);  // the answer's own sound plays
    };
    manager.genericDialog = &question;
    manager.title = &title;
    manager.message = &message;
    manager.yes = &answerButton("Yes", "YES", true, &UserDialog::clickYes);
    manager.no = &answerButton("No", "NO", false, &UserDialog::clickNo);
    manager.cancel = &answerButton("Cancel", "CANCEL", false, &UserDialog::clickCancel);
    // Hidden last, once the window is complete and the manager knows its parts.
    generic.setActive(false);
    return {Ref<UIDialogManager>(&manager), answer};
}

// Only the message is looked up here; the title stays a key because askComposed() looks it up
// itself. Use askComposed() when the message is already put together, for example with a name in
// it.
void ask(const Dialogs& d, const Ref<MenuSoundManager>& sounds, DialogType type,
         const std::string& titleKey, const std::string& messageKey,
         std::function<void(DialogAnswer)> then) {
    askComposed(d, sounds, type, titleKey, TextLocalization::Get(messageKey), std::move(then));
}

void askComposed(const Dialogs& d, const Ref<MenuSoundManager>& sounds, DialogType type,
                 const std::string& titleKey, const std::string& message,
                 std::function<void(DialogAnswer)> then) {
    UIDialogManager* m = d.manager.get();
    // Without a manager no question is shown and `then` is not called, so a caller must not count
    // on getting an answer.
    if (!m) return;
    m->GenericDialog(type, TextLocalization::Get(titleKey), message,
                     [sounds, then = std::move(then)](DialogAnswer a) {
                         Log::info("menu: answer " + std::to_string(static_cast<int>(a)));
                         // Any answer other than YES or NO gets the cancel sound. It is played
                         // before `then`, which may leave the scene.
                         if (MenuSoundManager* s = sounds.get()) {
                             if (a == DialogAnswer::YES)
                                 s->playYes();
                             else if (a == DialogAnswer::NO)
                                 s->playNo();
                             else
                                 s->playCancel();
                         }
                         if (then) then(a);
                     });
}

// Wraps an action that changes scene. The link is looked up when the action runs, not when it is
// wrapped, so loadingPage() may be called after this. Without a link the call still runs.
std::function<void()> leaving(std::function<void()> call) {
    return [call = std::move(call)] {
        if (auto* link = Engine::instance().scenes().findComponent<LoaderLink>()) link->arm();
        if (call) call();
    };
}

// Each call adds another CallHome to `o`, so call it once per button and keep the returned action.
std::function<void()> callHome(GameObject& o) {
    Ref<CallHome> call(&o.addComponent<CallHome>());
    return leaving([call] {
        if (CallHome* c = call.get()) c->callHome();
    });
}

}  // namespace menukit
