// "Options": the volumes, the language, the way to the player profiles and
// how a turn ends.
#include <functional>
#include <string>

#include "audio/OptionVolumeManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "localization/LanguageManager.h"
#include "rules/AutoEndTurn.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "scenes/NavDemo.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

// The card is centred on the 1920 canvas: 360 + 1200 + 360. The columns are measured from the
// card's left edge: labels end at 496, controls run from 520 to 1140.
constexpr float kCardX = 360;
constexpr float kCardW = 1200;
constexpr float kLabelX = 56;
constexpr float kLabelW = 440;
constexpr float kControlX = 520;
constexpr float kControlW = 620;

Text& rowLabel(const std::string& name, GameObject& card, float y, const std::string& key) {
    return menukit::text(name, card, kLabelX, y, kLabelW, uikit::kControlHeight, key, 36,
                         uikit::palette().text, true);
}

// The slider gives up the last 160 of the control column to its value: it runs from 520 to 980,
// the right-aligned value from 1000 to 1140.
Slider& volumeRow(const std::string& name, GameObject& card, float y, const std::string& key) {
    rowLabel(name + " label", card, y, key);
    Slider& s = uikit::slider(name, card, kControlX, y, kControlW - 160);
    Text& value = uikit::label(name + " value", card, kControlX + kControlW - 140, y, 140,
                               uikit::kControlHeight, "", 36, uikit::palette().mutedText, false,
                               TextAnchor::MiddleRight);
    // Each volume row adds its own SliderPercent to the shared card, so a lookup by type cannot
    // tell the rows apart; these two references tie each one to its row.
    auto& shown = card.addComponent<SliderPercent>();
    shown.slider = &s;
    shown.label = &value;
    return s;
}

// Keeps a toggle and a stored on/off setting (integer 1 or 0) in step: the
// toggle shows the stored value when enabled, and each change is stored and
// saved at once, as every other option is.
class SettingToggle : public CloneableComponent<SettingToggle> {
public:
    Ref<Toggle> toggle;
    std::string key;
    std::function<bool()> storedValue;  // the value as the game reads it

protected:
    // The fields must be set before this runs: without a toggle nothing is shown or subscribed.
    // The handler takes its own copy of the key, so a key changed later counts only from the next
    // enable.
    void onEnable() override {
        Toggle* t = toggle.get();
        if (!t) return;
        // Showing the stored value is not a change by the player, so the toggle's listeners are
        // not told. Without a storedValue function the toggle shows off.
        t->setIsOnWithoutNotify(storedValue ? storedValue() : false);
        changed_.add(t->onValueChanged.subscribe([k = key](bool on) {
            Settings& s = Settings::instance();
            s.setInt(k, on ? 1 : 0);
            s.save();
            Log::info("options: " + k + " " + (on ? "on" : "off"));
        }));
    }
    // onEnable subscribes anew each time; a handler left over from before would store and save
    // each change twice.
    void onDisable() override { changed_.clear(); }

private:
    SubscriptionSet changed_;
};

}  // namespace

void buildOptionsScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    const menukit::SceneRoot root = menukit::sceneRoot(LoadScene::SCENE_OTPTIONS);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();

    GameObject& page = menukit::page("Settings", screens, true);
    const auto back = menukit::callHome(page);
    menukit::titleBar(page, "OPTIONS_TITLE", back);
    // EscapeAction answers Escape on this page, since an open language list has to close first;
    // the screen's own answer is turned off so that one press does not count twice.
    page.getComponent<UIScreen>()->backOnEscape = false;
    auto& escape = page.addComponent<EscapeAction>();

    // The rows start 144 apart, at 56, 200, 344, 488 and 632. A sixth at 776 would fall below the
    // card's height of 770.
    GameObject& card = uikit::element("Card", page, kCardX, 210, kCardW, 770);
    uikit::panel(card, p.panel, 32).raycastTarget = false;
    Slider& music = volumeRow("Music", card, 56, "MUSIC_VOLUME");
    Slider& sound = volumeRow("Sounds", card, 200, "SOUND_VOLUME");
    auto& volumes = card.addComponent<OptionVolumeManager>();
    volumes.musicSlider = &music;
    volumes.soundSlider = &sound;

    rowLabel("Language label", card, 344, "LANGUAGE");
    Dropdown& language = uikit::dropdown(
        "Language", card, kControlX, 344, kControlW,
        {std::begin(LanguageManager::kLanguages), std::end(LanguageManager::kLanguages)});
    language.gameObject().addComponent<LanguageManager>();
    // Escape closes the open language list first, as a click beside it does.
    escape.action = [list = Ref<Dropdown>(&language), back] {
        // The list is held by Ref, so if the dropdown is gone Escape simply leaves the page.
        if (Dropdown* d = list.get(); d && d->expanded())
            d->hide();
        else
            back();
    };

    rowLabel("Players label", card, 488, "PLAYERS");
    Button& profiles = menukit::button("Profiles", card, kControlX, 480, kControlW,
                                       "PLAYER_PROFILES", false, menukit::leaving([] {
                                           // The page to open is named before the scene is called,
                                           // so that the request is already in place on arrival.
                                           PageOnArrival::expect(kProfilesScene, kProfilesPage);
                                           LoadScene::instance().callScene(kProfilesScene);
                                       }));
    profiles.interactable = Engine::instance().scenes().hasScene(kProfilesScene);

    // A whole row: the sentence says it all and needs the width.
    Toggle& autoEnd =
        uikit::checkbox("Auto end turn", card, kLabelX, 632, kCardW - 2 * kLabelX, "AUTO_END_TURN");
    for (Text* t : autoEnd.gameObject().getComponentsInChildren<Text>(true)) menukit::localize(*t);
    auto& autoEndSetting = card.addComponent<SettingToggle>();
    // Changes are written under this key but read back through AutoEndTurn, so both must mean the
    // same setting; otherwise the toggle would show a value it does not change.
    autoEndSetting.toggle = &autoEnd;
    autoEndSetting.key = AutoEndTurn::kSettingKey;
    autoEndSetting.storedValue = [] { return AutoEndTurn::enabledInSettings(); };

    menukit::text("Saved", page, kCardX, 996, kCardW, 60, "OPTIONS_SAVED", 32, p.mutedText, false,
                  TextAnchor::MiddleCenter);

    menukit::loadingPage(canvas, screens);
}
