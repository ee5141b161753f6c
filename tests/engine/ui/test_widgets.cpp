/*
 * Drives buttons, toggles, sliders, dropdowns, input fields and scroll lists as a user would and
 * checks their values, callbacks, tints and positions. Pointer events go through the fixture's
 * router to the element under the point; keys go through a KeyRouter to the holder of the keyboard
 * focus, and those it does not use stay visible in Input for the page. Input and the focus are
 * shared by the whole process, so the tests that send keys reset Input first. Motion, blending
 * into the disabled look and waking up need frame(), while clicks and keys act at once.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/input/KeyRouter.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"

using namespace engine;

class WidgetTest : public UiFixture {
protected:
    // Reset on both sides of each test, so that keys neither come in from an earlier test nor go
    // on to a later one.
    WidgetTest() { Input::instance().reset(); }
    ~WidgetTest() override { Input::instance().reset(); }
    bool key(Key k, bool shift = false) {
        const bool used = keys.keyDown(k, shift, false, 0.0);
        keys.keyUp(k);
        return used;
    }
    // The middle of two opposite corners, which holds for any pivot. An element's position() is
    // its pivot and can lie on an edge, as it does for dropdown items.
    static Vec2 centreOf(const Component& c) {
        Vec2 k[4];
        c.gameObject().getComponent<RectTransform>()->worldCorners(k);
        return (k[0] + k[2]) * 0.5f;
    }
    KeyRouter keys{Input::instance()};
};

TEST_F(WidgetTest, ButtonClicksOnlyWhileInteractable) {
    GameObject& o = box("Button", 200, 200, 200, 100);
    auto& b = o.addComponent<Button>();
    int clicks = 0;
    auto sub = b.onClick.subscribe([&] { ++clicks; });
    click({200, 200});
    EXPECT_EQ(clicks, 1);
    b.interactable = false;
    click({200, 200});
    EXPECT_EQ(clicks, 1);
    // Switched back on before the group is added, so the click refused below can be put down to
    // the group alone.
    b.interactable = true;
    // The group sits on the button's own object here and still gates it.
    auto& group = o.addComponent<CanvasGroup>();
    group.interactable = false;
    click({200, 200});
    EXPECT_EQ(clicks, 1) << "a CanvasGroup without interactable gates its controls";
}

TEST_F(WidgetTest, ButtonTintsItsGraphicWhilePressedAndDisabled) {
    GameObject& o = box("Button", 200, 200, 200, 100);
    auto& b = o.addComponent<Button>();
    auto* img = o.getComponent<Image>();
    router.pointerDown(0, {200, 200});
    // The pressed and normal tints are checked with no frame in between, so they follow the
    // pointer events directly. The disabled tint comes from setting a plain field and is checked
    // after a frame.
    EXPECT_EQ(img->tint, b.pressedTint);
    router.pointerUp(0, {200, 200});
    EXPECT_EQ(img->tint, b.normalTint);
    b.interactable = false;
    frame();
    EXPECT_EQ(img->tint, b.disabledTint);
}

TEST_F(WidgetTest, ToggleFlipsAndReportsChanges) {
    GameObject& o = box("Toggle", 200, 200, 96, 96);
    GameObject& mark = box("Mark", 0, 0, 60, 60, &o, false);
    auto& t = o.addComponent<Toggle>();
    // The object shown while the toggle is on and hidden while it is off.
    t.graphic = &mark;
    std::vector<bool> seen;
    auto sub = t.onValueChanged.subscribe([&](bool v) { seen.push_back(v); });
    click({200, 200});
    click({200, 200});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // Silent for listeners, but the value and the check mark must still follow.
    t.setIsOnWithoutNotify(true);
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(mark.activeSelf());
    EXPECT_EQ(seen.size(), 2u) << "WithoutNotify fires nothing";
    t.setIsOn(true);
    EXPECT_EQ(seen.size(), 2u) << "no callback without a change";
}

// A copied row of controls works its own parts: the copy's toggle shows its
// own check mark and the copy's button tints its own picture, not the
// original's, also when the original had already woken and found its parts.
TEST_F(WidgetTest, CopiedControlsWorkTheirOwnParts) {
    // The offsets of -80 and 80 put the toggle at x 120 and the button at x 280. The copy keeps
    // the same x positions, 400 units higher up.
    GameObject& row = box("Row", 200, 200, 300, 100, nullptr, false);
    GameObject& toggleObj = box("Toggle", -80, 0, 96, 96, &row);
    GameObject& mark = box("Mark", 0, 0, 60, 60, &toggleObj, false);
    toggleObj.addComponent<Toggle>().graphic = &mark;
    GameObject& buttonObj = box("Button", 80, 0, 96, 96, &row);
    auto& button = buttonObj.addComponent<Button>();
    // Lets the original wake and find its parts before it is copied, which is the case where a
    // copy could keep pointing at them.
    frame();
    ASSERT_FALSE(mark.activeSelf());

    GameObject& copy = GameObject::instantiate(row, canvas);
    // Moved away from the original so that a click meets one row and not both.
    copy.getComponent<RectTransform>()->place({0, 0}, {200, 600}, {300, 100});
    frame();
    GameObject* copyMark = copy.findChild("Toggle/Mark");
    Image* copyPicture = copy.findChild("Button")->getComponent<Image>();
    ASSERT_TRUE(copyMark && copyPicture);

    click({120, 600});
    EXPECT_TRUE(copy.findChild("Toggle")->getComponent<Toggle>()->isOn());
    EXPECT_TRUE(copyMark->activeSelf());
    EXPECT_FALSE(mark.activeSelf()) << "the original's mark stays as it was";

    router.pointerDown(0, {280, 600});
    EXPECT_EQ(copyPicture->tint, button.pressedTint);
    // Checked while the copy is still pressed; after the release both pictures would have the
    // normal tint and the check would prove nothing.
    EXPECT_EQ(buttonObj.getComponent<Image>()->tint, button.normalTint);
    router.pointerUp(0, {280, 600});
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
    GameObject& g = box("Group", 960, 540, 800, 200, nullptr, false);
    auto& group = g.addComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // The toggles are centred at x 760, 960 and 1160, so a click at the group's centre hits
        // the middle one.
        GameObject& o = box("T" + std::to_string(i), -200.0f + 200 * i, 0, 96, 96, &g);
        toggles.push_back(&o.addComponent<Toggle>());
        toggles.back()->setGroup(&group);
    }
    toggles[0]->setIsOn(true);
    click({960, 540});  // the middle one
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());
    click({960, 540});
    EXPECT_TRUE(toggles[1]->isOn()) << "without allowSwitchOff the one on stays on";
    // With this set, a click on the toggle that is on turns it off and leaves the group with none.
    group.allowSwitchOff = true;
    click({960, 540});
    EXPECT_FALSE(group.anyOn());

    // Restoring a stored choice is silent for every toggle of the group.
    std::vector<std::string> changes;
    std::vector<Subscription> subs;
    // The index is captured by value because the callbacks run after the loop variable is gone.
    // Keeping the subscriptions in a vector holds them beyond each turn of the loop.
    for (int i = 0; i < 3; ++i)
        subs.push_back(toggles[i]->onValueChanged.subscribe(
            [&, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
    toggles[0]->setIsOnWithoutNotify(true);
    // Turns toggle 0 off through the group, and that too must be silent.
    toggles[2]->setIsOnWithoutNotify(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(changes.empty()) << "the toggle turned off by the group is not told either";
    toggles[1]->setIsOn(true);
    // The toggle switched off reports before the one switched on, so a listener does not hear of
    // two being on.
    EXPECT_EQ(changes, (std::vector<std::string>{"2-", "1+"}));
}

TEST_F(WidgetTest, SliderFollowsPressAndDragAndClamps) {
    GameObject& o = box("Slider", 960, 540, 1000, 96);  // spans x 460..1460
    auto& s = o.addComponent<Slider>();
    std::vector<float> seen;
    auto sub = s.onValueChanged.subscribe([&](float v) { seen.push_back(v); });
    // The value is the share of the width left of the pointer: (710 - 460) / 1000 = 0.25.
    router.pointerDown(0, {710, 540});
    EXPECT_NEAR(s.value(), 0.25f, 1e-3);
    router.pointerMove(0, {1210, 540});
    EXPECT_NEAR(s.value(), 0.75f, 1e-3);
    router.pointerMove(0, {1900, 500});  // past the end: clamped
    EXPECT_FLOAT_EQ(s.value(), 1.0f);
    router.pointerMove(0, {1800, 500});  // still past: no new value
    router.pointerUp(0, {1800, 500});
    // The three are 0.25, 0.75 and 1. The second move past the end is clamped to 1 again and is
    // not a change.
    EXPECT_EQ(seen.size(), 3u);
    s.wholeNumbers = true;
    s.maxValue = 10;
    // Rounded to the nearest whole number, 3; the -5 below is raised to the minimum, 0.
    s.setValue(3.4f);
    EXPECT_FLOAT_EQ(s.value(), 3.0f);
    s.setValue(-5);
    EXPECT_FLOAT_EQ(s.value(), 0.0f);

    // A range moved past the value: the value reads inside the new range.
    int changes = 0;
    auto counting = s.onValueChanged.subscribe([&](float) { ++changes; });
    // The value was 0 and the range is now 2 to 10. It reads as 2, which is 0 when normalised, and
    // no change is reported, even when 2 is then set explicitly.
    s.minValue = 2;
    EXPECT_FLOAT_EQ(s.value(), 2.0f);
    frame();
    EXPECT_FLOAT_EQ(s.value(), 2.0f);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.0f);
    s.setValue(2);
    EXPECT_EQ(changes, 0) << "already there";
}

TEST_F(WidgetTest, DropdownChoosesFromItsListAndShowsTheCaption) {
    GameObject& o = box("Dropdown", 960, 700, 400, 96);
    GameObject& capObj = box("Caption", 0, 0, 300, 96, &o, false);
    auto& caption = capObj.addComponent<Text>();
    auto& d = o.addComponent<Dropdown>();
    d.captionText = &caption;
    d.options = {"Fran\u00e7ais", "English", "Malagasy"};
    // The options were assigned straight to the field, so the caption has to be brought up to date
    // by hand.
    d.refreshShownValue();
    EXPECT_EQ(caption.text(), "Fran\u00e7ais");
    std::vector<int> seen;
    auto sub = d.onValueChanged.subscribe([&](int v) { seen.push_back(v); });

    click({960, 700});
    ASSERT_TRUE(d.expanded());
    auto buttons = d.optionButtons();
    ASSERT_EQ(buttons.size(), 3u);
    auto* rt = buttons[2]->gameObject().getComponent<RectTransform>();
    // Moves 50 units right of that edge, well inside the item, where the click is sure to hit it.
    click(rt->position() + Vec2{50, 0});  // the pivot is the item's left edge
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(caption.text(), "Malagasy");
    EXPECT_EQ(seen, std::vector<int>{2});

    click({960, 700});
    click({100, 100});  // outside the list: closes, no change
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    // Clamped to 2, which is already the value, so listeners hear nothing and the count stays at
    // 1.
    d.setValue(7);
    EXPECT_EQ(d.value(), 2) << "clamped to the last option";
    EXPECT_EQ(seen.size(), 1u);
}

// The dropdown covers y 52 to 148, which leaves 52 units below it, too little for three options.
TEST_F(WidgetTest, DropdownNearTheBottomOpensUpwards) {
    GameObject& o = box("Dropdown", 960, 100, 400, 96);
    auto& d = o.addComponent<Dropdown>();
    d.options = {"a", "b", "c"};
    click({960, 100});
    ASSERT_TRUE(d.expanded());
    for (Button* b : d.optionButtons()) {
        Vec2 c[4];
        b->gameObject().getComponent<RectTransform>()->worldCorners(c);
        // The first corner gives the bottom of an item and the second its top.
        EXPECT_GT(c[0].y, 148) << "above the dropdown";
        EXPECT_LT(c[1].y, 1080) << "on the screen";
    }
}

TEST_F(WidgetTest, InputFieldTakesTypedTextAndEndsEdit) {
    GameObject& o = box("Field", 960, 540, 600, 96);
    GameObject& textObj = box("Text", 0, 0, 560, 96, &o, false);
    auto& text = textObj.addComponent<Text>();
    auto& f = o.addComponent<InputField>();
    f.textComponent = &text;
    f.characterLimit = 5;
    std::vector<std::string> ended;
    std::vector<bool> keyboard;
    auto s1 = f.onEndEdit.subscribe([&](const std::string& t) { ended.push_back(t); });
    auto s2 = InputField::keyboardWanted().subscribe([&](bool on) { keyboard.push_back(on); });

    f.onTextInput("x");  // not focused: ignored
    EXPECT_EQ(f.text(), "");
    click({960, 540});
    EXPECT_TRUE(f.focused());
    f.onTextInput("h\u00e9");
    // Two characters are in and five more would make 7, over the limit of 5. The next input loses
    // its line break and adds two, for 4 in all.
    f.onTextInput("llo!!");  // would pass the limit: refused whole
    f.onTextInput("l\nl");   // control characters dropped
    EXPECT_EQ(f.text(), "h\u00e9ll");
    EXPECT_EQ(text.text(), "h\u00e9ll");
    // Three presses take l, l and é. Removing byte by byte would leave half of the é behind.
    f.onBackspace();
    f.onBackspace();
    f.onBackspace();
    EXPECT_EQ(f.text(), "h") << "backspace removes whole UTF-8 characters";
    f.onSubmit();
    EXPECT_FALSE(f.focused());
    EXPECT_EQ(ended, std::vector<std::string>{"h"});

    click({960, 540});
    router.pointerDown(0, {50, 50});  // a press elsewhere ends the edit
    router.pointerUp(0, {50, 50});
    // The second edit changed nothing and is reported all the same, now ended by a press elsewhere
    // instead of a submit.
    EXPECT_EQ(ended.size(), 2u);
    // On and off once for each of the two edits, in that order.
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false, true, false}));
}

// What a person typed is shown as typed: markup in it is text, not style,
// even on a label the scene had set up with markup.
TEST_F(WidgetTest, InputFieldShowsTypedMarkupAsTyped) {
    GameObject& o = box("Field", 960, 540, 600, 96);
    GameObject& textObj = box("Text", 0, 0, 560, 96, &o, false);
    auto& text = textObj.addComponent<Text>();
    // Puts the label in markup mode first, so the test shows that the field takes it out again.
    text.setRichText("<b>Name</b>");
    auto& f = o.addComponent<InputField>();
    f.textComponent = &text;
    click({960, 540});
    f.onTextInput("<b>x</b>");
    EXPECT_EQ(text.text(), "<b>x</b>");
    EXPECT_FALSE(text.richText());
    GameObject& richObj = box("Rich", 0, 0, 560, 96, &o, false);
    auto& rich = richObj.addComponent<Text>();
    rich.setRichText("<b>x</b>");
    // As plain text there are 8 characters to draw, as markup just the x. The factor of 4 leaves
    // room for a bold letter being wider.
    EXPECT_GT(text.preferredSize().x, 4 * rich.preferredSize().x) << "the tags are shown";
}

TEST_F(WidgetTest, ALabelReadsMarkupOnlyWhenTheGameAsksForIt) {
    GameObject& o = box("Label", 960, 540, 600, 96);
    auto& t = o.addComponent<Text>();
    t.setText("<b>Rakoto</b>");
    EXPECT_FALSE(t.richText()) << "plain unless asked";
    const float plain = t.preferredSize().x;
    t.setRichText("<b>Score</b>");
    EXPECT_TRUE(t.richText());
    // Five letters are drawn here, against 13 characters with the tags of the plain text counted.
    EXPECT_LT(t.preferredSize().x, plain);
    t.setText("<b>Rakoto</b>");
    EXPECT_FALSE(t.richText()) << "a later text does not inherit the markup of the one before";
    EXPECT_FLOAT_EQ(t.preferredSize().x, plain);
    // The copy must keep the plain mode along with the text, or it would read the tags as style.
    Text* copy = GameObject::instantiate(o).getComponent<Text>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->richText());
    EXPECT_EQ(copy->text(), "<b>Rakoto</b>");
}

class ScrollTest : public UiFixture {
protected:
    // A view of 400 x 300 over content 1000 high, which leaves 700 to scroll. It covers x 760 to
    // 1160 and y 390 to 690, and the presses in the tests are chosen by that. A normalised
    // position of 1 is the top, where the tests start.
    ScrollTest() {
        GameObject& view = box("View", 960, 540, 400, 300);
        view.addComponent<RectMask>();
        GameObject& content = GameObject::create("Content", &view);
        auto& crt = content.addComponent<RectTransform>();
        crt.sizeDelta = {0, 1000};
        scroll = &view.addComponent<ScrollRect>();
        scroll->content = &crt;
        scroll->setVerticalNormalizedPosition(1);
    }
    ScrollRect* scroll;
};

// The normalised position runs against the offset: 1 is offset 0, 0 is the full 700, and 0.5 is
// 350. Values outside 0 to 1 are clamped.
TEST_F(ScrollTest, NormalisedPositionMapsTheRange) {
    EXPECT_FLOAT_EQ(scroll->scrollRange(), 700.0f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    scroll->setVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 700.0f);
    scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 350.0f);
    scroll->setVerticalNormalizedPosition(-3);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollTest, WheelScrollsAndStopsAtTheEnds) {
    router.scroll({960, 540}, -2);  // towards the user: down the content
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 2 * scroll->scrollSensitivity);
    // Far more than the way back to the top, so it has to stop there.
    router.scroll({960, 540}, 50);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    router.scroll({100, 100}, -2);  // not over the view
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollTest, ReleasedDragKeepsGoingAndSlowsDown) {
    router.pointerDown(0, {960, 450});
    for (int i = 1; i <= 5; ++i) {
        router.pointerMove(0, {960, 450.0f + 20 * i});
        // A frame after each move gives the drag a duration, from which the list can tell how fast
        // it is going.
        frame();
    }
    // Five moves of 20 units upwards carry the content up by 100.
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 100.0f)
        << "the content follows the finger";
    router.pointerUp(0, {960, 550});
    const float atRelease = scroll->content->anchoredPosition.y;
    frame();
    const float v1 = scroll->velocity();
    EXPECT_GT(scroll->content->anchoredPosition.y, atRelease) << "inertia";
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_LT(scroll->velocity(), v1);
    EXPECT_GT(scroll->velocity(), 0.0f);
    for (int i = 0; i < 600; ++i) frame();
    // Compared exactly: the motion has to come to a full stop within these ten seconds, not just
    // get ever slower.
    EXPECT_EQ(scroll->velocity(), 0.0f);
    EXPECT_LE(scroll->content->anchoredPosition.y, 700.0f);
}

TEST_F(ScrollTest, AHiddenListForgetsItsDragAndItsMotion) {
    GameObject& view = scroll->gameObject();
    // The list is hidden once while it is coasting after a release and once while the pointer is
    // still down.
    for (bool midDrag : {false, true}) {
        scroll->setVerticalNormalizedPosition(1);
        router.pointerDown(0, {960, 450});
        for (int i = 1; i <= 3; ++i) {
            router.pointerMove(0, {960, 450.0f + 20 * i});
            frame();
        }
        if (!midDrag) {
            router.pointerUp(0, {960, 510});
            frame();
            ASSERT_GT(scroll->velocity(), 0.0f);
        }
        view.setActive(false);
        frame();
        view.setActive(true);
        // The pointer is let go after the list is back. The drag was forgotten when it was hidden,
        // so this release must not start a new motion.
        if (midDrag) router.pointerUp(0, {960, 510});
        const float shown = scroll->content->anchoredPosition.y;
        frame();
        frame();
        EXPECT_EQ(scroll->velocity(), 0.0f) << (midDrag ? "hidden mid-drag" : "hidden mid-fling");
        EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, shown) << "shown again, it stays";
    }
}

TEST_F(ScrollTest, ButtonInsideTheListLosesItsClickWhenTheListIsDragged) {
    // 400 above the middle of the content is 100 below its top, which is in view while the list is
    // at the top.
    GameObject& row = box("Row", 0, 400, 300, 96, &scroll->content->gameObject());
    auto& b = row.addComponent<Button>();
    int clicks = 0;
    auto sub = b.onClick.subscribe([&] { ++clicks; });
    const Vec2 at = row.getComponent<RectTransform>()->position();
    click(at);
    EXPECT_EQ(clicks, 1);
    router.pointerDown(0, at);
    // Far enough for the list to take the press over as a drag. The button then drops its pressed
    // state and gets no click, although the pointer is let go over the row.
    router.pointerMove(0, at + Vec2{0, 40});
    router.pointerUp(0, at + Vec2{0, 40});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.pressed());
}

// A row that only handles clicks: the list around it handles presses (to stop
// its motion), which must not take the row's press and with it the click.
class ClickCounter : public Component, public PointerClickHandler {
public:
    int clicks = 0;
    void onPointerClick(PointerEvent&) override { ++clicks; }
};

TEST_F(ScrollTest, AClickOnlyRowInsideTheListGetsItsClick) {
    GameObject& row = box("Row", 0, 400, 300, 96, &scroll->content->gameObject());
    auto& counter = row.addComponent<ClickCounter>();
    const Vec2 at = row.getComponent<RectTransform>()->position();
    click(at);
    EXPECT_EQ(counter.clicks, 1);
    router.pointerDown(0, at);
    router.pointerMove(0, at + Vec2{0, 40});
    router.pointerUp(0, at + Vec2{0, 40});
    EXPECT_EQ(counter.clicks, 1) << "a drag of the list is no click";
    // Shows that the press also reached the list: the row took the click before, but the list
    // still gets the drag.
    EXPECT_GT(scroll->content->anchoredPosition.y, 0.0f) << "and the list was dragged";
}

TEST_F(ScrollTest, MaskClipsHitsOutsideTheViewport) {
    // A row scrolled below the viewport cannot be hit where it is hidden.
    GameObject& row = box("Row", 0, -480, 300, 96, &scroll->content->gameObject());
    const Vec2 at = row.getComponent<RectTransform>()->position();
    // 390 is the lower edge of the view, so the row is outside the mask. The raycast at its own
    // centre must leave it out.
    EXPECT_LT(at.y, 540 - 150);
    const auto hits = UiSystem::raycast(eng.world(), at);
    EXPECT_TRUE(std::find(hits.begin(), hits.end(), &row) == hits.end());
}

// ---- Drop-down lists that do not fit -----------------------------------------

class LongDropdownTest : public WidgetTest {
protected:
    // A dropdown centred at y with n options of 96 units.
    Dropdown& make(float y, int n, int value = 0) {
        GameObject& o = box("Dropdown", 960, y, 400, 96);
        auto& d = o.addComponent<Dropdown>();
        for (int i = 0; i < n; ++i) d.options.push_back("Option " + std::to_string(i));
        // Set after the options are in place, so that the index refers to an existing one.
        d.setValueWithoutNotify(value);
        click({960, y});
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(d.expanded());
        return d;
    }
    // The option's whole rectangle is inside the list's viewport.
    static bool inView(const Dropdown& d, int i) {
        Vec2 item[4], view[4];
        d.optionButtons()[static_cast<std::size_t>(i)]
            ->gameObject()
            .getComponent<RectTransform>()
            ->worldCorners(item);
        d.listScroll()->viewport->worldCorners(view);
        // The small margin absorbs rounding when an item lines up exactly with an edge of the
        // view.
        return item[0].y >= view[0].y - 0.01f && item[1].y <= view[1].y + 0.01f;
    }
    // Measures the whole panel, including the padding around the viewport that inView uses.
    static void panelEdges(const Dropdown& d, float& bottom, float& top) {
        Vec2 c[4];
        d.listScroll()->gameObject().getComponent<RectTransform>()->worldCorners(c);
        bottom = c[0].y;
        top = c[1].y;
    }
};

// The dropdown reaches 48 up and down from y. At 700 there are 652 units below and 332 above, so 5
// options, 480 units, fit below. At 300 there are 252 below and 732 above, so 7 options, 672
// units, go up. Twenty need 1920 and fit nowhere; they take the larger side and scroll.
TEST_F(LongDropdownTest, ItOpensOnTheSideWithRoomAndScrollsWhenNeitherHoldsIt) {
    struct Case {
        const char* what;
        float y;
        int options;
        bool upwards, scrolls;
    } cases[] = {
        {"fits below", 700, 5, false, false},
        {"more room above", 300, 7, true, false},
        {"too long for either side, more room below", 700, 20, false, true},
        {"too long for either side, more room above", 380, 20, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dropdown& d = make(c.y, c.options);
        ASSERT_NE(d.listScroll(), nullptr);
        float bottom = 0, top = 0;
        panelEdges(d, bottom, top);
        if (c.upwards) {
            EXPECT_GE(bottom, c.y + 48);
        } else {
            EXPECT_LE(top, c.y - 48);
        }
        EXPECT_GE(bottom, 0.0f) << "on the screen";
        EXPECT_LE(top, 1080.0f);
        EXPECT_EQ(d.listScroll()->scrollRange() > 0.0f, c.scrolls);
        // Clears the dropdown away, so that the next case clicks on its own and not on this one.
        d.hide();
        d.gameObject().destroy();
        frame();
    }
}

TEST_F(LongDropdownTest, TheListScrollsByWheelAndDragAndOpensOnTheChosenOption) {
    Dropdown& d = make(700, 20, 12);
    ScrollRect& s = *d.listScroll();
    EXPECT_TRUE(inView(d, 12)) << "the chosen option is shown";
    EXPECT_FALSE(inView(d, 0));
    const float opened = s.scrollOffset();
    const Vec2 middle = centreOf(s);
    router.scroll(middle, -1);
    EXPECT_FLOAT_EQ(s.scrollOffset(), opened + d.itemHeight) << "one option per wheel step";
    // Many more steps than there are options, so the list has to stop at its top.
    router.scroll(middle, 40);
    EXPECT_FLOAT_EQ(s.scrollOffset(), 0.0f);
    EXPECT_TRUE(inView(d, 0));

    // A drag from an option scrolls and chooses nothing.
    router.pointerDown(0, middle);
    // Ends 200 units up, so the list scrolls from 0 to 200 and the option under the press is not
    // chosen.
    for (int i = 1; i <= 5; ++i) router.pointerMove(0, middle + Vec2{0, 40.0f * i});
    router.pointerUp(0, middle + Vec2{0, 200});
    EXPECT_FLOAT_EQ(s.scrollOffset(), 200.0f);
    EXPECT_TRUE(d.expanded());
    EXPECT_EQ(d.value(), 12);

    // The list's padding is part of the list: a press there keeps it open.
    float bottom = 0, top = 0;
    panelEdges(d, bottom, top);
    // Three units inside the panel's top edge, above the options.
    click({960, top - 3});
    EXPECT_TRUE(d.expanded());
    // A click on a scrolled option chooses that option.
    s.stopMovement();
    // The first option that is wholly in view. At 96 units each, 200 / 96 gives 2, and option 2 is
    // cut off at the top, so the click goes to option 3.
    const int shown = static_cast<int>(200.0f / d.itemHeight) + 1;
    ASSERT_TRUE(inView(d, shown));
    click(centreOf(*d.optionButtons()[static_cast<std::size_t>(shown)]));
    EXPECT_EQ(d.value(), shown);
    EXPECT_FALSE(d.expanded());
}

TEST_F(LongDropdownTest, KeysMoveTheHighlightChooseAndClose) {
    Dropdown& d = make(700, 20, 12);
    std::vector<int> seen;
    auto sub = d.onValueChanged.subscribe([&](int v) { seen.push_back(v); });
    ScrollRect& s = *d.listScroll();
    EXPECT_EQ(d.highlighted(), 12);
    // A page is 6 options here, and each move stops at the first and the last: PageUp from 5 gives
    // 0, Down at 19 stays. Keys that move nothing still count as used.
    struct Step {
        Key key;
        int highlighted;
    } steps[] = {{Key::Down, 13},    {Key::End, 19},      {Key::Down, 19}, {Key::Home, 0},
                 {Key::Up, 0},       {Key::PageDown, 6},  {Key::Up, 5},    {Key::PageUp, 0},
                 {Key::PageDown, 6}, {Key::PageDown, 12}, {Key::Up, 11}};
    for (const auto& st : steps) {
        EXPECT_TRUE(key(st.key));
        EXPECT_EQ(d.highlighted(), st.highlighted);
        EXPECT_TRUE(inView(d, st.highlighted)) << "the highlight stays in view";
        if (st.key == Key::End) {
            EXPECT_FLOAT_EQ(s.scrollOffset(), s.scrollRange());
        }
        if (st.key == Key::Home) {
            EXPECT_FLOAT_EQ(s.scrollOffset(), 0.0f);
        }
    }
    EXPECT_TRUE(seen.empty()) << "moving the highlight chooses nothing";
    EXPECT_EQ(d.value(), 12);
    // Clears the marks of the earlier keys, so that the check on Enter below sees this press
    // alone.
    Input::instance().beginFrame();
    EXPECT_TRUE(key(Key::Enter));
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 11);
    EXPECT_EQ(seen, std::vector<int>{11});
    EXPECT_FALSE(Input::getKeyDown(Key::Enter)) << "the list used it";

    click({960, 700});
    ASSERT_TRUE(d.expanded());
    // Opened again, the highlight starts on the option chosen before.
    EXPECT_EQ(d.highlighted(), 11);
    // Moves the highlight off the chosen option, so that Escape has something it could wrongly
    // choose.
    key(Key::Down);
    Input::instance().beginFrame();
    EXPECT_TRUE(key(Key::Escape));
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 11) << "Escape closes without choosing";
    EXPECT_FALSE(Input::getKeyUp(Key::Escape)) << "and is not also the page's Back";
    EXPECT_EQ(KeyboardFocus::current(), nullptr);
    EXPECT_FALSE(key(Key::Down)) << "closed: the keys are the page's";
    EXPECT_EQ(d.value(), 11);
}

TEST_F(LongDropdownTest, AHeldArrowKeepsMovingTheHighlight) {
    Dropdown& d = make(700, 20, 0);
    keys.keyDown(Key::Down, false, false, 1.0);
    EXPECT_EQ(d.highlighted(), 1);
    // The press moves by 1, the end of the delay by 1 and the two intervals by 2, which gives 4.
    keys.advance(1.0 + KeyRouter::kRepeatDelay + 2 * KeyRouter::kRepeatInterval + 1e-6);
    EXPECT_EQ(d.highlighted(), 4);
    keys.keyUp(Key::Down);
    EXPECT_TRUE(inView(d, 4));
}

TEST_F(LongDropdownTest, AFieldTakingTheKeyboardClosesTheList) {
    Dropdown& d = make(700, 20, 0);
    GameObject& o = box("Field", 400, 100, 300, 96);
    auto& f = o.addComponent<InputField>();
    // The field takes the focus without any press, so it is the loss of the keyboard that closes
    // the list and not a click outside it.
    f.focus();
    EXPECT_TRUE(f.focused());
    EXPECT_FALSE(d.expanded());
}

// ---- Lists and the keyboard ---------------------------------------------------

TEST_F(ScrollTest, APressGivesTheListTheKeys) {
    // This fixture has no key router of its own, so the test makes one.
    KeyRouter keys{Input::instance()};
    Input::instance().reset();
    auto press = [&](Key k) {
        const bool used = keys.keyDown(k, false, false, 0.0);
        keys.keyUp(k);
        return used;
    };
    EXPECT_FALSE(press(Key::Down)) << "no focus yet";
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
    GameObject& row = box("Row", 0, 400, 300, 96, &scroll->content->gameObject());
    row.addComponent<Button>();
    click(row.getComponent<RectTransform>()->position());
    EXPECT_EQ(KeyboardFocus::current(), scroll) << "a press on a row in the list";
    // An arrow moves by 60 and a page by 300, the height of the view. From 660 a page down stops
    // at the end, 700, and Up at 0 is used though nothing moves.
    struct Step {
        Key key;
        float offset;
    } steps[] = {{Key::Down, 60},      {Key::Down, 120},     {Key::Up, 60},
                 {Key::PageDown, 360}, {Key::PageDown, 660}, {Key::PageDown, 700},
                 {Key::PageUp, 400},   {Key::Home, 0},       {Key::Up, 0},
                 {Key::End, 700}};
    for (const auto& st : steps) {
        EXPECT_TRUE(press(st.key));
        EXPECT_FLOAT_EQ(scroll->scrollOffset(), st.offset);
    }
    Input::instance().beginFrame();
    EXPECT_FALSE(press(Key::Escape)) << "not the list's";
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));

    // The held key repeats.
    keys.keyDown(Key::Up, false, false, 5.0);
    // The press and one repeat make two steps back from 700.
    keys.advance(5.0 + KeyRouter::kRepeatDelay);
    keys.keyUp(Key::Up);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 700 - 2 * scroll->scrollSensitivity);

    click({100, 100});  // elsewhere
    EXPECT_EQ(KeyboardFocus::current(), nullptr);
    EXPECT_FALSE(press(Key::Home));
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 700 - 2 * scroll->scrollSensitivity);

    // Content that fits leaves the keys to the page.
    click({960, 540});
    // 200 units of content in a view of 300 leave nothing to scroll, so the key is passed on
    // although the list has the focus.
    scroll->content->sizeDelta = {0, 200};
    EXPECT_FALSE(press(Key::Down));
}
