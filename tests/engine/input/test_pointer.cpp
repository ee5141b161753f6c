/*
 * Feeds presses, moves, releases and keys through the input path and checks which component hears
 * of them and in what order. The first tests call the pointer router directly on boxes laid out by
 * the UI fixture; a probe component logs the events it receives. The key tests drive the Input
 * singleton, whose state is shared by the whole process and must be reset around a test. The last
 * group builds SDL events by hand and passes them to the event pump, which turns window
 * coordinates into view coordinates before the router or Input sees them.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "../ui/UiFixture.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/SdlEventPump.h"
#include "engine/render/Display.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"

using namespace engine;

// Records every pointer event it gets.
class Probe : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public DragHandler {
public:
    // Short names in order of arrival, so one comparison checks both which events came and their
    // order.
    std::vector<std::string> log;
    void onPointerDown(PointerEvent& e) override {
        log.push_back("down");
        // Taken at the press, since the count belongs to the press; a press that never becomes a
        // click is counted as well.
        clickCounts.push_back(e.clickCount);
    }
    void onPointerUp(PointerEvent&) override { log.push_back("up"); }
    void onPointerClick(PointerEvent&) override { log.push_back("click"); }
    void onBeginDrag(PointerEvent&) override { log.push_back("begin"); }
    void onDrag(PointerEvent& e) override {
        log.push_back("drag");
        last = e.position;
    }
    void onEndDrag(PointerEvent&) override { log.push_back("end"); }
    // Position of the latest drag event only; presses and releases do not change it.
    Vec2 last;
    std::vector<int> clickCounts;
};

using Events = std::vector<std::string>;

class PointerTest : public UiFixture {
protected:
    // A box may already carry other components; the probe is added beside them and hears the same
    // events.
    Probe& probe(GameObject& o) { return o.addComponent<Probe>(); }
};

TEST_F(PointerTest, TopmostTargetWinsAndNonRaycastImagesLetEventsThrough) {
    // Boxes are placed by their centre: Back covers 300 to 700 on both axes and Front 450 to 550,
    // so (500, 500) lies on both and (650, 650) on Back alone.
    Probe& back = probe(box("Back", 500, 500, 400, 400));
    Probe& front = probe(box("Front", 500, 500, 100, 100));
    GameObject& glass = box("Glass", 500, 500, 400, 400, nullptr, false);  // drawn last, no raycast
    Probe& glassProbe = probe(glass);

    click({500, 500});
    EXPECT_EQ(front.log, (Events{"down", "up", "click"}));
    EXPECT_TRUE(back.log.empty());
    EXPECT_TRUE(glassProbe.log.empty());

    click({650, 650});  // outside the front one
    EXPECT_EQ(back.log, (Events{"down", "up", "click"}));

    // Only the flag changes, not the drawing order: Glass was on top all along and now takes the
    // click itself.
    glass.getComponent<Image>()->raycastTarget = true;
    click({500, 500});
    EXPECT_EQ(glassProbe.log, (Events{"down", "up", "click"})) << "now it is the topmost target";

    glass.setActive(false);
    front.gameObject().getComponent<CanvasGroup>();
    auto& group = front.gameObject().addComponent<CanvasGroup>();
    // A group that does not block raycasts takes its object out of the hit test, so the click
    // falls through to Back.
    group.blocksRaycasts = false;
    front.log.clear();
    back.log.clear();
    click({500, 500});
    EXPECT_TRUE(front.log.empty());
    EXPECT_EQ(back.log, (Events{"down", "up", "click"}));
}

TEST_F(PointerTest, EventsBubbleToTheNearestHandlerAbove) {
    GameObject& button = box("Button", 500, 500, 300, 100);
    Probe& p = probe(button);
    // A child's position is relative to its parent, so (0, 0) is the middle of the button and the
    // label is what the pointer hits. Having no handler of its own, it passes the events up to the
    // button.
    box("Label", 0, 0, 200, 60, &button);  // raycast target without handlers
    click({500, 500});
    EXPECT_EQ(p.log, (Events{"down", "up", "click"}));
}

// The target is fixed at the press and keeps the events until the release, wherever the pointer
// goes. The first move past the threshold gives both a begin and a drag, the next only a drag. B
// hears nothing although the release is over it.
TEST_F(PointerTest, DragEventsFollowThePressedTarget) {
    Probe& a = probe(box("A", 300, 500, 200, 200));
    Probe& b = probe(box("B", 900, 500, 200, 200));
    router.pointerDown(0, {300, 500});
    router.pointerMove(0, {305, 500});  // under the threshold: no drag yet
    EXPECT_EQ(a.log, (Events{"down"}));
    router.pointerMove(0, {600, 500});
    router.pointerMove(0, {900, 500});  // over B now
    router.pointerUp(0, {900, 500});
    EXPECT_EQ(a.log, (Events{"down", "begin", "drag", "drag", "up", "end"}))
        << "no click: released over another object";
    EXPECT_EQ(a.last, (Vec2{900, 500}));
    EXPECT_TRUE(b.log.empty());
}

// A release away from the press point counts as a move first: it passes the drag threshold by
// itself and so gives begin and drag without any pointerMove. A drag does not rule out the click;
// what matters is that the release is still on the pressed object. The order at the end is up,
// click, end.
TEST_F(PointerTest, ClickOnlyWhenReleasedOnThePressedTarget) {
    Probe& a = probe(box("A", 300, 500, 200, 200));
    Probe& b = probe(box("B", 900, 500, 200, 200));
    router.pointerDown(0, {300, 500});
    router.pointerUp(0, {350, 520});  // moved but still on A
    EXPECT_EQ(a.log, (Events{"down", "begin", "drag", "up", "click", "end"}));
    a.log.clear();
    router.pointerDown(0, {900, 500});
    router.pointerUp(0, {1500, 500});  // released on nothing
    EXPECT_EQ(b.log, (Events{"down", "begin", "drag", "up", "end"}));
    EXPECT_TRUE(a.log.empty());
}

// The presses overlap and end in the opposite order, so state shared between pointer ids would
// show as a missing or misplaced event.
TEST_F(PointerTest, PointersAreIndependent) {
    Probe& a = probe(box("A", 300, 500, 200, 200));
    Probe& b = probe(box("B", 900, 500, 200, 200));
    router.pointerDown(0, {300, 500});
    router.pointerDown(1, {900, 500});
    router.pointerUp(1, {900, 500});
    router.pointerUp(0, {300, 500});
    EXPECT_EQ(a.log, (Events{"down", "up", "click"}));
    EXPECT_EQ(b.log, (Events{"down", "up", "click"}));
}

// A press the router never saw the end of (the mouse and the first finger
// share pointer 0) and a cancelled press (focus lost) both end with a release
// and never a click: nobody let go over the control.
TEST_F(PointerTest, PressesThatDoNotEndWithAReleaseGetNoClick) {
    Probe& a = probe(box("A", 300, 500, 200, 200));
    Probe& b = probe(box("B", 900, 500, 200, 200));
    router.pointerDown(0, {300, 500});
    // The router closes the open press on A, with an up and no click, before it starts the one on
    // B.
    router.pointerDown(0, {900, 500});  // pressed again before any release
    router.pointerUp(0, {900, 500});
    EXPECT_EQ(a.log, (Events{"down", "up"}));
    EXPECT_EQ(b.log, (Events{"down", "up", "click"})) << "the second press is routed normally";

    a.log.clear();
    router.pointerDown(0, {300, 500});
    router.cancelAll();
    router.pointerDown(1, {900, 500});
    // 60 pixels from the press is past the threshold, so this pointer is dragging when it is
    // cancelled and must get an end as well as an up.
    router.pointerMove(1, {900, 560});
    router.cancelAll();
    EXPECT_EQ(a.log, (Events{"down", "up"}));
    // This log was not cleared, so it still begins with the three events of the earlier click.
    EXPECT_EQ(b.log, (Events{"down", "up", "click", "down", "begin", "drag", "up", "end"}))
        << "a cancelled drag still gets its end";
    // Cancelling must also make the router forget its state, or a later move would go to an old
    // target.
    EXPECT_EQ(router.pressedObject(0), nullptr);
    EXPECT_FALSE(router.dragging(1));
}

// A control scaled to nothing (a pop-up before it grows in) covers no screen.
TEST_F(PointerTest, ObjectsScaledToNothingAreNotHit) {
    Probe& back = probe(box("Back", 500, 500, 400, 400));
    GameObject& popup = box("Popup", 500, 500, 300, 300);
    Probe& front = probe(popup);
    // Flat on both axes, on x only and on y only: one zero factor is enough to leave no area.
    for (Vec2 scale : {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 0}}) {
        popup.getComponent<RectTransform>()->localScale = scale;
        click({500, 500});
        // Far outside both boxes. It would show up in a log if a zero scale made the popup match
        // any point.
        click({1800, 1000});
    }
    EXPECT_TRUE(front.log.empty());
    // Three scales, each giving down, up and click.
    EXPECT_EQ(back.log.size(), 9u) << "three clicks on the back, none far away";
}

// Button and probe sit on the same object and get the same click. The throw disables only the
// button, so the probe has three entries after the first click and six after the second.
TEST_F(PointerTest, AThrowingHandlerIsLoggedAndDisabled) {
    GameObject& o = box("Faulty", 500, 500, 200, 200);
    auto& b = o.addComponent<Button>();
    Probe& p = probe(o);
    auto sub = b.onClick.subscribe([] { throw std::runtime_error("boom"); });
    engine::LogCapture log;
    click({500, 500});
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Faulty: boom"));
    EXPECT_FALSE(b.enabled());
    EXPECT_EQ(p.log, (Events{"down", "up", "click"})) << "the other handlers still run";
    click({500, 500});
    EXPECT_EQ(p.log.size(), 6u);
}

// A press raises the count only if it is soon enough, near enough and on the same object as the
// press before it. A covers 400 to 600, so (560, 500) is still on it but 60 pixels off. The last
// press there counts as 1 because the one on B came in between.
TEST_F(PointerTest, QuickPressesOfOneObjectCountAsDoubleAndTripleClicks) {
    Probe& a = probe(box("A", 500, 500, 200, 200));
    Probe& b = probe(box("B", 900, 500, 200, 200));
    click({500, 500});
    click({505, 498});
    click({500, 500});
    // Lets more time pass than a multiple click allows between two presses.
    frame(PointerRouter::kMultiClickTime + 0.1);
    click({500, 500});  // too late: a new first press
    click({560, 500});  // too far
    click({900, 500});  // another object
    click({560, 500});
    EXPECT_EQ(a.clickCounts, (std::vector<int>{1, 2, 3, 1, 1, 1}));
    EXPECT_EQ(b.clickCounts, (std::vector<int>{1}));
    // A paused game still knows a double click: it goes by real time.
    eng.time().setTimeScale(0);
    frame(0.1);
    click({560, 500});
    // Continues from the last press at (560, 500), which is 0.1 s old in real time, so this one
    // counts as the second.
    EXPECT_EQ(a.clickCounts.back(), 2);
    eng.time().setTimeScale(1);
}

// Held state lasts from press to release, while the pressed and released marks last until the next
// beginFrame(). A repeated press of a held key sets no new mark. The singleton is reset at both
// ends so that no key leaks in from, or out to, another test.
TEST(Keys, HeldPressedAndReleasedThisFrame) {
    Input& in = Input::instance();
    in.reset();
    in.beginFrame();
    in.setKey(Key::Escape, true);
    EXPECT_TRUE(Input::getKey(Key::Escape));
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
    in.beginFrame();
    in.setKey(Key::Escape, true);  // auto-repeat adds nothing
    EXPECT_TRUE(Input::getKey(Key::Escape));
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
    in.beginFrame();
    in.setKey(Key::Escape, false);
    EXPECT_FALSE(Input::getKey(Key::Escape));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    in.beginFrame();
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
    // Pressed and released within one frame: seen as both, not held.
    in.setKey(Key::Space, true);
    in.setKey(Key::Space, false);
    EXPECT_TRUE(Input::getKeyDown(Key::Space));
    EXPECT_TRUE(Input::getKeyUp(Key::Space));
    EXPECT_FALSE(Input::getKey(Key::Space));
    in.reset();
}

// consume() hides the press until the key goes up, including its repeats and its own release. Only
// a press made after that release is reported again.
TEST(Keys, AUsedPressIsHiddenUntilTheKeyIsPressedAgain) {
    Input& in = Input::instance();
    in.reset();
    in.setKey(Key::Escape, true);
    in.consume(Key::Escape);
    EXPECT_FALSE(Input::getKey(Key::Escape));
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
    in.beginFrame();
    in.setKey(Key::Escape, true);  // the system's repeat of the used press
    EXPECT_FALSE(Input::getKey(Key::Escape));
    in.setKey(Key::Escape, false);
    // The release belongs to the used press, so it is hidden too; otherwise code acting on key-up
    // would still react to it.
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
    in.beginFrame();
    in.setKey(Key::Escape, true);  // a new press is seen again
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    in.reset();
}

// The SDL side: events made by hand, fed to the pump of a headless display.
class PumpTest : public UiFixture {
protected:
    PumpTest()
        : display(Display::createHeadless(1920, 1080)),
          graphics(*display),
          pump(graphics, router, Input::instance()) {
        // The pump writes to the process-wide Input, so keys and pointer state of earlier tests
        // are cleared first.
        Input::instance().reset();
    }
    void mouse(Uint32 type, int x, int y) {
        // SDL_Event is a union: it is zeroed first, and then only the part that belongs to the
        // event's type is filled in.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        pump.handle(e);
    }
    // SDL gives touch positions as fractions of the window from 0 to 1, not as pixels.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        pump.handle(e);
    }
    // Declared in the order of need: graphics is built on the display and the pump on graphics,
    // and members are destroyed in reverse.
    std::unique_ptr<Display> display;
    Graphics graphics;
    SdlEventPump pump;
};

TEST_F(PumpTest, LandscapeRightTurnsPointerCoordinates) {
    // A button near the view's top-left corner (y up: x 200, y 980).
    GameObject& o = box("Button", 200, 980, 200, 100);
    auto& b = o.addComponent<Button>();
    int clicks = 0;
    auto sub = b.onClick.subscribe([&] { ++clicks; });

    // The window has y down and the view y up. In LandscapeLeft pixel (200, 100) becomes (200,
    // 980), the middle of the button. In LandscapeRight only x is mirrored, because the half turn
    // and the flip cancel out on y: (1720, 980) becomes (200, 980) and hits, while (200, 100)
    // becomes (1720, 100) and misses.
    struct Case {
        Orientation o;
        int x, y;  // window pixels, y down
        int clicks;
    } cases[] = {
        {Orientation::LandscapeLeft, 200, 100, 1},  // where it is drawn
        {Orientation::LandscapeLeft, 1720, 980, 0},
        {Orientation::LandscapeRight, 200, 100, 0},
        {Orientation::LandscapeRight, 1720, 980, 1},  // turned by 180 degrees on screen
    };
    for (const auto& c : cases) {
        graphics.setOrientation(c.o);
        clicks = 0;
        mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
        EXPECT_EQ(clicks, c.clicks) << c.x << "," << c.y;
    }
    graphics.setOrientation(Orientation::LandscapeRight);
    EXPECT_EQ(pump.toScreen({0, 0}), (Vec2{1920, 0}));
    EXPECT_EQ(pump.toScreen({1920, 1080}), (Vec2{0, 1080}));
}

TEST_F(PumpTest, DrawingAndPointerAgreeInLandscapeRight) {
    // What is drawn under a window pixel is what the pointer hits there.
    graphics.setOrientation(Orientation::LandscapeRight);
    GameObject& o = box("Red", 200, 980, 200, 100);
    o.getComponent<Image>()->color = {255, 0, 0, 255};
    graphics.clear({0, 0, 0, 255});
    UiSystem::draw(eng.world(), graphics);
    SDL_Surface* s = display->captureFrame();
    ASSERT_NE(s, nullptr);
    auto pixel = [&](int x, int y) {
        // pitch is in bytes and a pixel takes four, so it is divided by 4 to step rows. The mask
        // drops the top byte and leaves red, green and blue.
        return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0x00FFFFFFu;
    };
    EXPECT_EQ(pixel(1720, 980), 0xFF0000u);
    // Where the box would be drawn in an unturned view; it must be empty now.
    EXPECT_EQ(pixel(200, 100), 0x000000u);
    SDL_FreeSurface(s);
    // The same window pixel that was found red is turned into view coordinates, and the first hit
    // must be the box drawn there.
    const auto hits = UiSystem::raycast(eng.world(), pump.toScreen({1720, 980}));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), &o);
}

TEST_F(PumpTest, FirstFingerIsThePrimaryPointer) {
    // Covers the whole view, so events of the second finger would reach this probe too if they
    // were passed on.
    Probe& p = box("Pad", 960, 540, 1920, 1080).addComponent<Probe>();
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // second finger: ignored
    EXPECT_TRUE(Input::pointerHeld());
    finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f);
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    EXPECT_TRUE(Input::pointerHeld()) << "the first finger is still down";
    finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    EXPECT_FALSE(Input::pointerHeld());
    // One single press in the log: nothing from finger 8, and one drag only, because the first
    // finger lifts where it last moved.
    EXPECT_EQ(p.log, (Events{"down", "begin", "drag", "up", "click", "end"}));
    // 0.75 of 1920 is 1440, and half of 1080 is 540.
    EXPECT_EQ(p.last, (Vec2{1440, 540}));
}

TEST_F(PumpTest, KeysReachInputAndTheFocusedField) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    Input::instance().beginFrame();
    pump.handle(e);
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    e.type = SDL_KEYUP;
    // A new frame clears the pressed mark, so the release is seen in a frame of its own.
    Input::instance().beginFrame();
    pump.handle(e);
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));

    GameObject& o = box("Field", 960, 540, 400, 96);
    auto& f = o.addComponent<InputField>();
    f.focus();
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "ok");
    pump.handle(t);
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    // Return ends the editing: the typed text stays and the field loses the focus.
    pump.handle(enter);
    EXPECT_EQ(f.text(), "ok");
    EXPECT_FALSE(f.focused());
}

namespace {
// Keeps the copied text in memory, so the test neither reads nor changes the clipboard of the
// machine it runs on.
class HeldText : public Clipboard {
public:
    std::string held;
    std::string text() override { return held; }
    void setText(const std::string& t) override { held = t; }
};
}  // namespace

TEST_F(PumpTest, EditingKeysWithTheirModifiersReachTheField) {
    HeldText clip;
    Clipboard::install(&clip);
    GameObject& o = box("Field", 960, 540, 400, 96);
    auto& f = o.addComponent<InputField>();
    f.setText("Rakoto");
    f.focus();
    // Sends a press and its release, so no key stays held from one call to the next. With repeat
    // set, the press is marked as the system's own repetition.
    auto send = [&](SDL_Keycode k, Uint16 mod, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        pump.handle(e);
        e.type = SDL_KEYUP;
        pump.handle(e);
    };
    send(SDLK_HOME, KMOD_NONE);
    send(SDLK_RIGHT, KMOD_LSHIFT);
    send(SDLK_RIGHT, KMOD_RSHIFT);
    send(SDLK_RIGHT, KMOD_LSHIFT, true);  // the system's repeat: the router repeats on its own
    // Two letters from two real presses; had the repeated one counted, the selection would be
    // "Rak".
    EXPECT_EQ(f.selectedText(), "Ra");
    send(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clip.held, "Ra");
    // Moves the caret to the end and drops the selection, so the paste adds to the text instead of
    // replacing "Ra".
    send(SDLK_END, KMOD_NONE);
    send(SDLK_v, KMOD_RCTRL);
    EXPECT_EQ(f.text(), "RakotoRa");
    send(SDLK_LEFT, KMOD_LCTRL);
    // The text has no space, so one word step to the left goes from the end to 0.
    EXPECT_EQ(f.caretPosition(), 0u);
    send(SDLK_DELETE, KMOD_NONE);
    EXPECT_EQ(f.text(), "akotoRa");
    // The clipboard was installed by address and is a local of this test, so it is taken out
    // before it goes out of scope.
    Clipboard::install(nullptr);
}

// The same zeroed event is sent twice with only its type changed. Each counter must end at exactly
// 1, so neither event may also fire the other's signal.
TEST_F(PumpTest, QuitAndLowMemoryBecomeEvents) {
    int quits = 0, lows = 0;
    auto a = pump.quitRequested.subscribe([&] { ++quits; });
    auto b = pump.lowMemory.subscribe([&] { ++lows; });
    SDL_Event e{};
    e.type = SDL_QUIT;
    pump.handle(e);
    e.type = SDL_APP_LOWMEMORY;
    pump.handle(e);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(lows, 1);
}
