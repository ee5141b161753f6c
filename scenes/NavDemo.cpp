/*
 * Builds a small menu scene in code: two pages under a screen manager, one reusable question
 * dialog, looping music and click sounds. Objects are created top down, and the managers are then
 * handed pointers to the parts they drive. Button handlers run long after the build has returned,
 * so they capture Refs and test them before use. A press is logged first, then plays a sound, and
 * then changes page or asks the question, whose answer comes back through a callback. Two small
 * components work in lateUpdate, one placing the dialog's buttons and the other writing the volume
 * figures.
 */
#include "scenes/NavDemo.h"

#include <cmath>
#include <string>

#include "audio/MenuClips.h"
#include "audio/MenuSoundManager.h"
#include "audio/MusicManager.h"
#include "audio/OptionVolumeManager.h"
#include "audio/PanelSounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "scenes/UiKit.h"
#include "screens/ClickBinding.h"
#include "screens/QuitOnEscape.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenAnimator.h"
#include "screens/UIScreenManager.h"

using namespace engine;

// Measures the active children first, then places them from left to right, so a button shown or
// hidden since the last frame shifts the others without any call from outside. With the dialog's
// row, 912 wide, three buttons of 260 and the spacing of 40 take 860, so they start at 26, 326 and
// 626; two take 560 and start at 176 and 476.
void CentredRow::lateUpdate() {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    std::vector<RectTransform*> shown;
    float total = 0;
    for (GameObject* child : gameObject().children())
        if (child->activeSelf())
            if (auto* c = child->getComponent<RectTransform>()) {
                shown.push_back(c);
                total += c->size().x;
            }
    // Must come before the spacing sum: size() is unsigned, and with no children size() - 1 would
    // wrap to a huge number.
    if (shown.empty()) return;
    total += spacing * static_cast<float>(shown.size() - 1);
    float x = (rt->size().x - total) / 2;
    for (RectTransform* c : shown) {
        // Anchor and pivot both sit at the left edge, half way up, so x is directly the distance
        // from the row's left edge to the child's. Whatever position the child was created with is
        // overwritten here.
        c->anchorMin = c->anchorMax = {0, 0.5f};
        c->pivot = {0, 0.5f};
        c->anchoredPosition = {x, 0};
        x += c->size().x + spacing;
    }
}

// Polls the slider instead of subscribing to it, so the figure follows however the value was
// changed. The value is taken as a fraction: 0.256 is rounded to "26 %".
void SliderPercent::lateUpdate() {
    Slider* s = slider.get();
    Text* t = label.get();
    if (!s || !t) return;
    const std::string text = std::to_string(static_cast<int>(std::lround(s->value() * 100))) + " %";
    // The label is touched only when the rounded figure differs, not on every frame.
    if (t->text() != text) t->setText(text);
}

namespace {

constexpr float kButtonW = 560;

// A full-screen page of the manager, with the shared page motion.
GameObject& page(const std::string& name, GameObject& screens, bool home) {
    GameObject& p = GameObject::create(name, &screens);
    p.addComponent<RectTransform>().stretch();
    p.addComponent<UIScreen>();
    addPanelMotion(p, PanelMotion::Page);
    auto& sounds = p.addComponent<PanelSounds>();
    sounds.page = true;
    sounds.silentFirstOpen = home;
    return p;
}

// A centred title and a line under it.
void heading(GameObject& parent, const std::string& title, const std::string& line) {
    const uikit::Palette& p = uikit::palette();
    uikit::label("Title", parent, 160, 96, 1600, 120, title, 88, p.text, true,
                 TextAnchor::MiddleCenter);
    uikit::label("Subtitle", parent, 160, 224, 1600, 56, line, 36, p.mutedText, false,
                 TextAnchor::MiddleCenter);
}

// Centres the button on the 1920 wide layout: (1920 - 560) / 2 puts its left edge at 680.
Button& menuButton(const std::string& name, GameObject& parent, float y, const std::string& text,
                   bool primary, std::function<void()> action) {
    Button& b = uikit::button(name, parent, (1920 - kButtonW) / 2, y, kButtonW, text, primary);
    // The handler keeps its own copy of the name and takes over the action, since both parameters
    // are gone by the time of a click. The log line comes first, so a press is recorded even if
    // the action then returns early.
    bindClick(b, [name, action = std::move(action)] {
        Log::info("navdemo: \"" + name + "\" pressed");
        action();
    });
    return b;
}

void log(const std::string& what) {
    Log::info("navdemo: " + what);
}

}  // namespace

void buildNavDemo(SceneBuild& scene) {
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = uikit::canvas("NavDemo", p.background);

    // Sounds first: every control below plays one.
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
    // Refs made here are copied into the handlers below; capturing the local references instead
    // would leave them dangling once this function returns.
    Ref<MenuSoundManager> sfx(&sounds);

    GameObject& musicObject = GameObject::create("Music", &canvas);
    auto& musicSource = musicObject.addComponent<AudioSource>();
    musicSource.clip = MenuClips::music();
    musicSource.loop = true;
    musicSource.playOnAwake = true;
    musicObject.addComponent<MusicManager>();

    // The pages.
    GameObject& screens = GameObject::create("Screens", &canvas);
    screens.addComponent<RectTransform>().stretch();
    auto& manager = screens.addComponent<UIScreenManager>();
    manager.defaultPage = 0;
    Ref<UIScreenManager> nav(&manager);

    GameObject& dialogs = GameObject::create("Dialogs", &canvas);
    auto& dialogManager = dialogs.addComponent<UIDialogManager>();
    auto& quit = dialogs.addComponent<QuitOnEscape>();
    Ref<UIDialogManager> ask(&dialogManager);
    Ref<QuitOnEscape> quitter(&quit);

    GameObject& home = page("Home", screens, true);
    heading(home, "Quillon", "Two pages, a question and the volume sliders");
    GameObject& emblem = uikit::element("Emblem", home, (1920 - 200) / 2, 320, 200, 200);
    auto& emblemImage = emblem.addComponent<Image>();
    emblemImage.sprite = "emblem";
    emblemImage.preserveAspect = true;
    emblemImage.raycastTarget = false;
    menuButton("Play", home, 568, "Play", true, [sfx] {
        if (sfx) sfx->playNeutrum();
    });
    menuButton("Options", home, 712, "Options", false, [nav, sfx] {
        if (sfx) sfx->playNeutrum();
        // The same text as the name given to the options page when it is created below; change the
        // two together.
        if (nav) nav->EnableScreen(std::string("Options"));
    });
    menuButton("Quit", home, 856, "Quit", false, [ask, quitter, sfx] {
        // Without a dialog manager the press ends here, before any sound.
        if (!ask) return;
        if (sfx) sfx->playNeutrum();
        ask->GenericDialog(DialogType::YES_NO, "Quit Quillon?", "Your settings are kept.",
                           [quitter, sfx](DialogAnswer a) {
                               // Logs the answer as its enum number, so reordering DialogAnswer
                               // changes what tools read.
                               log("answer " + std::to_string(static_cast<int>(a)));
                               if (sfx) {
                                   if (a == DialogAnswer::YES)
                                       sfx->playYes();
                                   else if (a == DialogAnswer::NO)
                                       sfx->playNo();
                                   else
                                       sfx->playCancel();
                               }
                               // Stands outside the sound check, so the answer is passed on even
                               // when there is no sound manager.
                               if (quitter) quitter->callBack(a);
                           });
    });

    GameObject& options = page("Options", screens, false);
    heading(options, "Options", "Moved sliders are kept at once");
    GameObject& card = uikit::element("Volumes", options, 460, 340, 1000, 420);
    uikit::panel(card, p.panel, 32).raycastTarget = false;
    // Builds one row of the card at height y. The explicit Slider& return type matters: plain
    // deduction would drop the reference, and the volume manager needs the address of the real
    // slider.
    auto volumeRow = [&](const std::string& name, float y) -> Slider& {
        uikit::label(name + " label", card, 64, y, 300, uikit::kControlHeight, name, 40, p.text,
                     true);
        Slider& s = uikit::slider(name, card, 300, y, 480);
        Text& pct = uikit::label(name + " value", card, 800, y, 150, uikit::kControlHeight, "", 36,
                                 p.mutedText, false, TextAnchor::MiddleRight);
        // Both rows add theirs to the same card, which therefore carries two of these, each tied
        // to its own slider and label.
        auto& shown = card.addComponent<SliderPercent>();
        shown.slider = &s;
        shown.label = &pct;
        return s;
    };
    Slider& musicSlider = volumeRow("Music", 80);
    Slider& soundSlider = volumeRow("Sounds", 240);
    auto& volumes = options.addComponent<OptionVolumeManager>();
    volumes.musicSlider = &musicSlider;
    volumes.soundSlider = &soundSlider;
    menuButton("Back", options, 856, "Back", true, [nav, sfx] {
        if (sfx) sfx->playCancel();
        if (nav) nav->HistoryBack();
    });
    // Hidden once its parts are in place, so that Home alone is active at the start.
    options.setActive(false);

    // The generic dialog: a dimming backdrop that takes stray clicks, and
    // the window with its title, message and answers.
    GameObject& generic = GameObject::create("Generic dialog", &dialogs);
    generic.addComponent<RectTransform>().stretch();
    auto& backdrop = generic.addComponent<Image>();
    backdrop.color = {6, 8, 14, 170};
    generic.addComponent<DialogClicOutside>();
    auto& question = generic.addComponent<UserDialog>();
    addPanelMotion(generic, PanelMotion::Dialog);
    generic.addComponent<PanelSounds>();
    GameObject& window = uikit::element("Window", generic, (1920 - 1040) / 2, 290, 1040, 500);
    auto& windowImage = uikit::panel(window, p.panel, 40);
    windowImage.shaded = true;
    // Title and message start empty; the dialog manager gets both labels below, and each question
    // brings its own words.
    Text& title = uikit::label("Title", window, 64, 48, 912, 96, "", 56, p.text, true,
                               TextAnchor::MiddleCenter);
    Text& message = uikit::label("Message", window, 64, 160, 912, 120, "", 36, p.mutedText, false,
                                 TextAnchor::MiddleCenter);
    GameObject& row = uikit::element("Answers", window, 64, 320, 912, 112);
    row.addComponent<CentredRow>();
    Ref<UserDialog> answer(&question);
    // One helper serves all three answers: the member pointer selects which UserDialog method a
    // click calls. The position 0, 0 is only a start value, as CentredRow places the buttons.
    auto answerButton = [&](const std::string& name, bool primary,
                            void (UserDialog::*give)()) -> Button& {
        Button& b = uikit::button(name, row, 0, 0, 260, name, primary);
        bindClick(b, [answer, give] {
            if (UserDialog* d = answer.get()) (d->*give)();
        });
        return b;
    };
    dialogManager.genericDialog = &question;
    dialogManager.title = &title;
    dialogManager.message = &message;
    dialogManager.yes = &answerButton("Yes", true, &UserDialog::clickYes);
    dialogManager.no = &answerButton("No", false, &UserDialog::clickNo);
    dialogManager.cancel = &answerButton("Cancel", false, &UserDialog::clickCancel);
    // Comes last, after the manager has been given the dialog, its labels and its buttons.
    generic.setActive(false);
    (void)scene;
}
