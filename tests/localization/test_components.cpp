/*
 * Runs labels, the start-up component and the language drop-down in a live scene and checks that
 * shown texts, current language, settings and log agree. A small table is loaded before each test,
 * and selecting a language notifies the subscribed labels, which look up their keys again. The
 * localization state and the settings are shared by everything in a scene, so the order of
 * storing, selecting and enabling matters in each test. Settings are checked both in memory and
 * through a second reader of the file, which tells a stored value from a saved one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "localization/GameInit.h"
#include "localization/LanguageManager.h"
#include "localization/TextLocalize.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/localization/LocFixture.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Text;

// The header row names the languages and the first column holds the keys. EN_EMPTY has no English
// text on purpose, to show what a label does with an empty cell.
const std::string kTable =
    "KEY,Français,English,Malagasy\n"
    "PLAY,Jouer,Play,Hilalao\n"
    "OPTIONS,Options,Options,Safidy\n"
    "EN_EMPTY,Vide,,Foana\n";

// Both bases are constructed before this class's body runs, so the assets folder exists and the
// localization is reset by the time the table is written. The table has to be written before Init,
// and no language is selected yet.
class LocalizedScene : public UiFixture, public LocFixture {
protected:
    LocalizedScene() {
        writeTables({{"localization/t.csv", kTable}});
        TextLocalization::Init();
    }

    // A label showing `text`, localized.
    Text& label(const std::string& text, GameObject* parent = nullptr) {
        // The text is set before the localizing component is added, because that component takes
        // its key from the label's text when it wakes.
        GameObject& o = box("Label " + text, 100, 100, 400, 96, parent, false);
        auto& t = o.addComponent<Text>();
        t.setText(text);
        o.addComponent<TextLocalize>();
        return t;
    }
};

TEST_F(LocalizedScene, LabelsFollowTheLanguageAndKeepTheirKey) {
    Text& play = label("PLAY");
    Text& empty = label("EN_EMPTY");
    Text& unknown = label("NOT_A_KEY");
    frame();
    EXPECT_EQ(play.text(), "PLAY") << "no language selected yet";

    ASSERT_TRUE(TextLocalization::SelectLanguage("Malagasy"));
    EXPECT_EQ(play.text(), "Hilalao");
    EXPECT_EQ(empty.text(), "Foana");
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    EXPECT_EQ(play.text(), "Play");
    // Malagasy was shown before, so Foana stays on the label instead of being blanked or replaced
    // by the key.
    EXPECT_EQ(empty.text(), "Foana") << "an empty text leaves the label as it is";
    EXPECT_EQ(unknown.text(), "NOT_A_KEY");
    ASSERT_TRUE(TextLocalization::SelectLanguage("Français"));
    EXPECT_EQ(play.text(), "Jouer") << "the key was kept, not the shown text";
    EXPECT_EQ(play.gameObject().getComponent<TextLocalize>()->key, "PLAY");

    // A failed selection does not keep the previous language: it leaves none selected, and labels
    // fall back to their keys.
    EXPECT_FALSE(TextLocalization::SelectLanguage("Deutsch"));
    EXPECT_EQ(play.text(), "PLAY") << "no language: the key shows";
}

TEST_F(LocalizedScene, AnExplicitKeyWinsOverTheLabelText) {
    GameObject& o = box("Caption", 100, 100, 400, 96, nullptr, false);
    auto& t = o.addComponent<Text>();
    t.setText("placeholder");
    // The key is assigned after the component was added but before a language is selected, so the
    // refresh caused by the selection already uses it. The placeholder is not in the table and
    // would otherwise have stayed.
    o.addComponent<TextLocalize>().key = "OPTIONS";
    ASSERT_TRUE(TextLocalization::SelectLanguage("Malagasy"));
    EXPECT_EQ(t.text(), "Safidy");
}

TEST_F(LocalizedScene, AHiddenPageShowsTheCurrentLanguageWhenItOpens) {
    GameObject& page = box("Page", 960, 540, 800, 600);
    // The page is hidden before the label is built under it, so the label's component does not
    // wake at creation.
    page.setActive(false);
    Text& play = label("PLAY", &page);
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    EXPECT_EQ(play.text(), "PLAY") << "never woken: not yet subscribed";
    page.setActive(true);
    EXPECT_EQ(play.text(), "Play") << "refreshed when enabled";

    page.setActive(false);
    ASSERT_TRUE(TextLocalization::SelectLanguage("Malagasy"));
    EXPECT_EQ(play.text(), "Hilalao") << "a woken label follows while hidden";
}

TEST_F(LocalizedScene, APlainTextThatIsNoKeyNeverBecomesMarkup) {
    // A row filled by code before it is shown: the name is its label's text
    // when the localization wakes, and it has no text in the table.
    const std::string typed = "<color=#ff0000><b>Rabe</b></color>";
    // The row stays inactive while it is filled, so the typed text is in place when the component
    // wakes and reads it as a key.
    GameObject& row = box("Row", 100, 300, 400, 96);
    row.setActive(false);
    Text& name = row.addComponent<Text>();
    name.setText(typed);
    row.addComponent<TextLocalize>();
    row.setActive(true);
    // The checks come before the selection, so the first pass sees no language and the second sees
    // English. The state after Malagasy is checked below the loop.
    for (const char* language : {"English", "Malagasy"}) {
        EXPECT_EQ(name.text(), typed) << language;
        EXPECT_FALSE(name.richText()) << "shown as typed, not read as markup; " << language;
        ASSERT_TRUE(TextLocalization::SelectLanguage(language));
    }
    EXPECT_FALSE(name.richText());

    // The table's own texts are still the game's and read as markup.
    Text& play = label("PLAY");
    EXPECT_EQ(play.text(), "Hilalao");
    EXPECT_TRUE(play.richText());
}

TEST_F(LocalizedScene, CopiesFollowOnTheirOwnAndDestroyedLabelsUnsubscribe) {
    // Counts are taken relative to this baseline, so the test does not depend on other
    // subscribers.
    const std::size_t before = TextLocalization::LocalizationChanged.subscriberCount();
    Text& original = label("PLAY");
    GameObject& copy = GameObject::instantiate(original.gameObject(), canvas);
    Text* copied = copy.getComponent<Text>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(TextLocalization::LocalizationChanged.subscriberCount(), before + 2);

    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    EXPECT_EQ(original.text(), "Play");
    EXPECT_EQ(copied->text(), "Play");
    // A copy still pointing at the original's text would write there, and its own label would stop
    // following.
    EXPECT_EQ(copy.getComponent<TextLocalize>()->label.get(), copied) << "its own label";

    original.gameObject().destroy();
    // The destroyed object is checked after a frame has run, when its subscription must be gone
    // and the copy's must remain.
    frame();
    EXPECT_EQ(TextLocalization::LocalizationChanged.subscriberCount(), before + 1);
    ASSERT_TRUE(TextLocalization::SelectLanguage("Malagasy"));
    EXPECT_EQ(copied->text(), "Hilalao");
}

TEST_F(LocalizedScene, GameInitStoresFrenchOnTheFirstRunAndSelectsTheStoredLanguage) {
    Text& play = label("PLAY");
    GameObject& first = GameObject::create("GameInit");
    first.addComponent<GameInit>();
    // Read through a separate Settings object on the same file, so this proves the value was
    // written out and not just set in memory.
    EXPECT_EQ(savedString("Langue"), "Français") << "stored and saved";
    EXPECT_TRUE(log.contains(LogLevel::Info, "Init language"));
    EXPECT_EQ(play.text(), "Jouer");

    settings().setString("Langue", "English");
    // Switching the object off and on makes it select again, this time from the changed setting.
    first.setActive(false);
    first.setActive(true);
    EXPECT_TRUE(log.contains(LogLevel::Info, "LANGUE :English"));
    EXPECT_EQ(TextLocalization::CurrentLanguage(), "English");
    EXPECT_EQ(play.text(), "Play");
}

class LanguageSelector : public LocalizedScene {
protected:
    // The options screen's selector: a drop-down with its caption.
    LanguageManager& selector(std::vector<std::string> options = {}) {
        // The caption is a child of the drop-down, and both are wired up before LanguageManager is
        // added, since it works on them as soon as it is enabled.
        GameObject& o = box("Language", 960, 700, 400, 96);
        GameObject& cap = box("Caption", 0, 0, 300, 96, &o, false);
        caption = &cap.addComponent<Text>();
        dropdown = &o.addComponent<engine::Dropdown>();
        dropdown->captionText = caption;
        dropdown->options = std::move(options);
        return o.addComponent<LanguageManager>();
    }
    // Opens the list and clicks the option, as a player does.
    void pick(int option) {
        click(dropdown->gameObject().getComponent<engine::RectTransform>()->position());
        ASSERT_TRUE(dropdown->expanded());
        auto buttons = dropdown->optionButtons();
        // Guards the index used below, so a list shorter than expected fails the test instead of
        // reading past its end.
        ASSERT_LT(option, static_cast<int>(buttons.size()));
        auto* rt = buttons[static_cast<std::size_t>(option)]
                       ->gameObject()
                       .getComponent<engine::RectTransform>();
        click(rt->position() + engine::Vec2{50, 0});  // pivot at the item's left edge
        ASSERT_FALSE(dropdown->expanded());
    }

    Text* caption = nullptr;
    engine::Dropdown* dropdown = nullptr;
};

TEST_F(LanguageSelector, PickingALanguageRelabelsTheSceneAndStoresIt) {
    settings().setString("Langue", "Malagasy");
    Text& play = label("PLAY");
    LanguageManager& m = selector();
    frame();
    // The selector was given no options, so these come from the table's header, in column order.
    // That puts Malagasy at index 2.
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"Français", "English", "Malagasy"}));
    EXPECT_EQ(caption->text(), "Malagasy");
    EXPECT_EQ(m.lng, "Malagasy");
    EXPECT_EQ(dropdown->value(), 2) << "the list agrees with the caption";

    int notified = 0;
    auto sub = TextLocalization::LocalizationChanged.subscribe([&] { ++notified; });
    pick(1);
    // One pick must cause exactly one notification, so the language is not selected twice on the
    // way.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(play.text(), "Play");
    EXPECT_TRUE(log.contains(LogLevel::Info, "En"));
    EXPECT_EQ(savedString("Langue"), "English");

    pick(2);
    EXPECT_EQ(play.text(), "Hilalao");
    EXPECT_TRUE(log.contains(LogLevel::Info, "Mg"));
    EXPECT_EQ(savedString("Langue"), "Malagasy");
}

TEST_F(LanguageSelector, TheStoredLanguageCanBeLeftForTheFirstOption) {
    // The drop-down starts at its first option; with another language stored
    // it must move to it, or picking the first option would be no change.
    settings().setString("Langue", "English");
    Text& play = label("PLAY");
    // With the options given up front, English is index 1, and the drop-down has to move there
    // from 0 before the pick below.
    selector({"Français", "English", "Malagasy"});
    frame();
    ASSERT_EQ(caption->text(), "English");
    pick(0);
    EXPECT_EQ(caption->text(), "Français");
    EXPECT_EQ(TextLocalization::CurrentLanguage(), "Français");
    EXPECT_EQ(play.text(), "Jouer");
    EXPECT_TRUE(log.contains(LogLevel::Info, "Fr"));
    EXPECT_EQ(savedString("Langue"), "Français");
}

TEST_F(LanguageSelector, WithNothingStoredFrenchIsShownStoredAndSelected) {
    Text& play = label("PLAY");
    LanguageManager& m = selector();
    // lng holds what was stored when the selector started, which is nothing here, even though the
    // caption and the setting then take the default.
    EXPECT_EQ(m.lng, "");
    EXPECT_EQ(caption->text(), "Français");
    EXPECT_EQ(settings().getString("Langue"), "Français");
    EXPECT_EQ(savedString("Langue"), "") << "no explicit save here";
    EXPECT_TRUE(log.contains(LogLevel::Info, "LANGUE :Français"));
    EXPECT_EQ(play.text(), "Jouer");
}

TEST_F(LanguageSelector, AnUnknownCaptionIsStoredWithoutChangingTheLanguage) {
    settings().setString("Langue", "English");
    LanguageManager& m = selector({"Français", "English", "Deutsch"});
    // Selected before the counter subscribes, so the count below covers the pick alone.
    ASSERT_TRUE(TextLocalization::SelectLanguage("English"));
    int notified = 0;
    auto sub = TextLocalization::LocalizationChanged.subscribe([&] { ++notified; });
    // Deutsch is offered by the drop-down but has no column in the table, so the pick is stored
    // while the selected language stays put.
    pick(2);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(TextLocalization::CurrentLanguage(), "English");
    EXPECT_EQ(savedString("Langue"), "Deutsch");

    // Shown as stored on the next opening of the screen.
    m.gameObject().setActive(false);
    m.gameObject().setActive(true);
    EXPECT_EQ(caption->text(), "Deutsch");
    EXPECT_EQ(m.lng, "Deutsch");
}

TEST_F(LanguageSelector, ADisabledSelectorIgnoresTheDropdown) {
    settings().setString("Langue", "English");
    LanguageManager& m = selector();
    m.setEnabled(false);
    dropdown->setValue(2);
    // English was set in memory without a save, so an empty result shows that the disabled
    // selector wrote nothing to the file.
    EXPECT_EQ(savedString("Langue"), "");
    m.setEnabled(true);
    EXPECT_EQ(caption->text(), "English") << "re-initialised from the stored value";
    // Back at English's index, so the value 2 set while the selector was disabled is discarded.
    EXPECT_EQ(dropdown->value(), 1);
}

}  // namespace
