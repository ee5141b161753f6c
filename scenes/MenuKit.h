#pragma once
// What every scene of the menu flow shares: the canvas with its backdrop, the
// stored language put in force (GameInit), localized labels and buttons, the
// interface sounds, the menu music that carries on from one scene to the
// next, the generic question, the page that shows while the next scene
// loads, and what Escape does on a scene's first page.
//
// Labels are made with their localization key as their text; TextLocalize
// swaps in the text of the selected language.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "scenes/UiKit.h"
#include "screens/DialogTypes.h"
#include "setup/ScenePage.h"

class MenuSoundManager;
class UIDialogManager;
class UIScreenManager;
class UIScreen;
class UserDialog;

// Calls `action` when Escape (the device's back key) is released on the page
// this component's object belongs to, under the same conditions as a page's
// own Back: the whole press on the shown page, no dialog up, and not the
// release that a Back of its manager has already taken this frame. Put on a
// scene's first page with that page's backOnEscape off, it leaves the scene
// or asks the quit question there.
class EscapeAction : public engine::CloneableComponent<EscapeAction> {
public:
    std::function<void()> action;

    EscapeAction() = default;
    EscapeAction(const EscapeAction& o) : CloneableComponent(o), action(o.action) {}

protected:
    void update() override;
    void onDisable() override;

private:
    bool pressedHere_ = false;
};

// The menu music: one looping source on an object that survives scene
// changes, made by the first menu scene that needs it and kept for the run,
// so the music goes on without a seam from one menu scene to the next. The
// music is made after the scene's first frame (synthesising it takes about
// 0.1 s) and started again when a game has paused it.
class MenuMusic : public engine::CloneableComponent<MenuMusic> {
public:
    static constexpr const char* kObjectName = "Menu music";

protected:
    void start() override;

private:
    engine::Task resume();
};

// Logs, once, when the first frame of its scene has been drawn, with the
// seconds since the game registered its scenes:
//   scene flow: "Menu" first frame drawn at 2.731 s
// The start-up time is measured from these lines.
class FirstFrameLog : public engine::CloneableComponent<FirstFrameLog> {
public:
    std::string sceneName;

    FirstFrameLog() = default;
    FirstFrameLog(const FirstFrameLog& o) : CloneableComponent(o), sceneName(o.sceneName) {}

    // When the scenes were registered (the game's start, near enough).
    static void markStart();
    static double secondsSinceStart();

protected:
    void start() override;
    void onDisable() override;

private:
    engine::Subscription drawn_;
};

// The page a scene shows while the next scene waits to load: the persistent
// scene loader's blank page (LoaderLink arms it). The page blanks the
// screen at once, so a second press cannot ask for another scene; its notice
// ("Loading…") shows only when the wait lasts longer than noticeDelay, so a
// quick change does not flash it.
class LoaderPage : public engine::CloneableComponent<LoaderPage>, public ScenePage {
public:
    engine::Ref<engine::GameObject> notice;
    float noticeDelay = 0.4f;  // seconds of real time

    void EnableMe() override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Task showNotice();
};

// On a scene's canvas: the scene's LoaderPage. Armed as the scene asks for
// another one, it becomes the persistent scene loader's blank page for that
// change. Not earlier: the loader shows its blank page again once the next
// scene has loaded, and a page set when a scene starts would be the new
// scene's own, covering it.
class LoaderLink : public engine::CloneableComponent<LoaderLink> {
public:
    engine::Ref<LoaderPage> page;

    void arm();
};

// Shows a page of the next scene once that scene has started, then goes:
// how Options opens the player profiles, a page of the set-up scene. It
// lives on an object of its own that survives the scene change, and gives up
// when the scene has not come after `patience` seconds of real time.
class PageOnArrival : public engine::CloneableComponent<PageOnArrival> {
public:
    std::string scene;
    std::string page;
    float patience = 30.0f;

    // Made on a surviving object, for the next change to `scene`.
    static PageOnArrival& expect(const std::string& scene, const std::string& page);

protected:
    void start() override;

private:
    UIScreenManager* arrived() const;
    engine::UntilAwaitable arrival();
    engine::Task wait();
    double giveUpAt_ = 0;
};

namespace menukit {

constexpr float kScreenW = 1920;
constexpr float kScreenH = 1080;

// Localizes an existing label: its text is the key.
engine::Text& localize(engine::Text& label);
// Localizes a button's caption (its "Text" child).
engine::Button& localize(engine::Button& button);
// A bold heading, and a muted line, showing their keys' texts.
engine::Text& heading(const std::string& name, engine::GameObject& parent, float x, float y,
                      float w, const std::string& key, float size = 44);
engine::Text& muted(const std::string& name, engine::GameObject& parent, float x, float y, float w,
                    float h, const std::string& key, float size = uikit::kTextSize);
// A rounded panel that lets presses through, placed by its top-left corner.
engine::GameObject& card(const std::string& name, engine::GameObject& parent, float x, float y,
                         float w, float h);
// A label showing the key's text.
engine::Text& text(const std::string& name, engine::GameObject& parent, float x, float y, float w,
                   float h, const std::string& key, float size = uikit::kTextSize,
                   engine::Color color = uikit::palette().text, bool bold = false,
                   engine::TextAnchor align = engine::TextAnchor::MiddleLeft);
// The sound a button plays as it is pressed.
enum class Press { Neutral, Back, Silent };
// A button with a localized caption, its click bound to `action`.
engine::Button& button(const std::string& name, engine::GameObject& parent, float x, float y,
                       float w, const std::string& key, bool primary, std::function<void()> action,
                       Press sound = Press::Neutral);
engine::Text& captionOf(engine::Button& button);

// The scene's canvas: the menu backdrop, GameInit (first, so every label is
// in the stored language from its first frame), the interface sounds, the
// first-frame log line and the music. Makes the scene loader when there is
// none yet (a scene opened directly, without the start), so that the scene
// buttons that take the loader found in the scene find one.
//
// The boot's canvas (`boot`) has only GameInit and the log line: the boot
// makes the loader itself, with its tasks, and shows for a few frames only,
// so the backdrop picture, the sounds and the music wait for the splash,
// whose first frames fall within its display time.
struct SceneRoot {
    engine::GameObject* canvas = nullptr;
    engine::Ref<MenuSoundManager> sounds;
};
SceneRoot sceneRoot(const std::string& sceneName, bool boot = false);

// A full-screen page of `screens`, with the shared page motion and sound.
engine::GameObject& page(const std::string& name, engine::GameObject& screens, bool home);
// The screen manager object of a scene, over the whole canvas.
UIScreenManager& screens(engine::GameObject& canvas);
// The page shown while the next scene waits to load, linked to the loader
// (see LoaderPage); made last, after the scene's real pages.
void loadingPage(engine::GameObject& canvas, engine::GameObject& screens);

// A scene title at the top, centred, and a Back button at the top left.
void titleBar(engine::GameObject& page, const std::string& titleKey, std::function<void()> back);

// The dialog manager and the generic question's panel, over everything.
struct Dialogs {
    engine::Ref<UIDialogManager> manager;
    engine::Ref<UserDialog> question;
};
Dialogs dialogs(engine::GameObject& canvas);

// Asks the question (title and message are keys) and hands the answer to
// `then` after playing the answer's sound.
void ask(const Dialogs& d, const engine::Ref<MenuSoundManager>& sounds, DialogType type,
         const std::string& titleKey, const std::string& messageKey,
         std::function<void(DialogAnswer)> then);
// The same with a message already composed in the selected language.
void askComposed(const Dialogs& d, const engine::Ref<MenuSoundManager>& sounds, DialogType type,
                 const std::string& titleKey, const std::string& message,
                 std::function<void(DialogAnswer)> then);

// The action `call` with the scene's LoaderLink armed first: how every
// scene change of these scenes is asked for.
std::function<void()> leaving(std::function<void()> call);
// A CallHome on `o`, and the action that calls it: back to the home menu
// through the scene loader.
std::function<void()> callHome(engine::GameObject& o);

}  // namespace menukit
