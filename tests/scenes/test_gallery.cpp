/*
 * Exercises the gallery scene by feeding input in and reading the results back from widgets,
 * rasterising counters and pixels. Input takes three routes: straight into the pointer router,
 * into the key router or the input queue, and as SDL events handed to the event pump. Some effects
 * are checked right after the call, others only after a frame has run. Each fixture test gets its
 * own engine, platform and scene, while the last two tests start the built program through the
 * shell and judge its exit status and its picture.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/device/Quality.h"
#include "engine/input/Input.h"
#include "engine/input/KeyRouter.h"
#include "engine/input/PointerRouter.h"
#include "engine/input/SdlEventPump.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Focus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"
#include "scenes/Gallery.h"
#include "scenes/SceneRegistry.h"

using namespace engine;
namespace fs = std::filesystem;

// The gallery on the real platform backend, headless, with frames run by hand.
class GalleryTest : public ::testing::Test {
protected:
    // The asset root is set before the platform is built, and the platform is attached before the
    // scene loads. The controller is looked up only after three frames. A constructor cannot use
    // the ASSERT macros, so a failed attach is reported here but does not stop the test.
    GalleryTest() {
        Resources::setRoot(QUILLON_ASSETS);
        PlatformOptions o;
        o.headless = true;
        o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "ui");
        platform = std::make_unique<Platform>(o);
        EXPECT_TRUE(platform->attach(eng));
        registerScenes(eng.scenes());
        eng.scenes().loadScene("gallery");
        run(3);
        ctl = eng.world().findComponent<GalleryController>();
    }
    // Detaches in the destructor's body, while both members are still alive. They are then
    // destroyed in reverse order, the platform before the engine.
    ~GalleryTest() override { platform->detach(eng); }
    // Every frame is handed a fixed 1/60 s, so run(30) stands for half a second however long it
    // really takes.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) eng.runFrame(1.0 / 60.0);
    }
    // Corners 0 and 2 are diagonal, so their average is the middle even of a turned rectangle.
    Vec2 centre(const Component& c) {
        Vec2 k[4];
        c.gameObject().getComponent<RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    Engine eng;
    std::unique_ptr<Platform> platform;
    // Points at a component of the engine's world and is not owned here.
    GalleryController* ctl = nullptr;
};

TEST_F(GalleryTest, EveryWidgetIsThereAndAnswersThePointer) {
    ASSERT_NE(ctl, nullptr);
    LogCapture log;
    PointerRouter& r = platform->router();
    const Vec2 play = centre(*ctl->playButton);
    r.pointerDown(0, play);
    r.pointerUp(0, play);
    EXPECT_EQ(ctl->clicks, 1);
    EXPECT_TRUE(log.contains("gallery: button \"Play\" clicked (1)"));

    Slider& s = *ctl->volume;
    const Vec2 from = centre(*s.handleRect);
    r.pointerDown(0, from);
    r.pointerMove(0, from + Vec2{100, 0});
    r.pointerUp(0, from + Vec2{100, 0});
    // Read before any frame runs, so the drag has to move the value within the router calls
    // themselves. The label is given a frame first.
    EXPECT_GT(s.value(), 0.6f);
    run(1);
    EXPECT_NE(ctl->volumeLabel->text(), "Volume: 50 %");

    // Compared with the earlier state, so the test holds whichever way the toggle starts.
    const bool wasOn = ctl->soundToggle->isOn();
    r.pointerDown(0, centre(*ctl->soundToggle));
    r.pointerUp(0, centre(*ctl->soundToggle));
    EXPECT_NE(ctl->soundToggle->isOn(), wasOn);

    r.pointerDown(0, centre(*ctl->language));
    r.pointerUp(0, centre(*ctl->language));
    ASSERT_TRUE(ctl->language->expanded());
    run(1);
    // The option's place is read only after a frame has run with the list open. Options count from
    // 0, so the second button gives value 1.
    const Vec2 english = centre(*ctl->language->optionButtons()[1]);
    r.pointerDown(0, english);
    r.pointerUp(0, english);
    EXPECT_EQ(ctl->language->value(), 1);

    r.pointerDown(0, centre(*ctl->animateButton));
    r.pointerUp(0, centre(*ctl->animateButton));
    run(2);
    EXPECT_EQ(ctl->emblem->currentState(), "pop");
    // "pop" has to be current after 2 frames and over by frame 32, a little more than half a
    // second after the click.
    run(30);
    EXPECT_EQ(ctl->emblem->currentState(), "idle");

    r.scroll(centre(*ctl->list), -3);
    EXPECT_LT(ctl->list->verticalNormalizedPosition(), 1.0f);
    EXPECT_GT(ctl->list->scrollRange(), 0.0f) << "the fitter sized the list content";
}

TEST_F(GalleryTest, ADisabledButtonDimsItsLabelToo) {
    std::map<std::string, const Text*> captions;
    for (Button* b : eng.world().findComponents<Button>())
        captions[b->gameObject().name()] = b->gameObject().getComponentInChildren<Text>();
    // operator[] adds a null entry for a name that was not found, so this catches a missing button
    // as well as one without a label.
    ASSERT_TRUE(captions["Disabled"] && captions["Play"]);
    EXPECT_LT(captions["Disabled"]->drawColor(1.0f).a, 160);
    EXPECT_EQ(captions["Play"]->drawColor(1.0f).a, 255);
    ctl->playButton->interactable = false;
    run(1);
    EXPECT_LT(captions["Play"]->drawColor(1.0f).a, 160) << "follows the button";
}

TEST_F(GalleryTest, StillFramesRasteriseNothingNew) {
    // Both counts are taken after the fixture's three frames, so what the first drawing rasterised
    // is already in them.
    const int labels = platform->graphics().texts().rasterisedCount();
    const int pictures = platform->graphics().sprites().rasterisedCount();
    run(20);
    EXPECT_EQ(platform->graphics().texts().rasterisedCount(), labels);
    EXPECT_EQ(platform->graphics().sprites().rasterisedCount(), pictures);
    ctl->volume->setValue(0.9f);  // changes one label
    run(1);
    EXPECT_EQ(platform->graphics().texts().rasterisedCount(), labels + 2)
        << "the volume label and the status line";
}

TEST_F(GalleryTest, FrameIsDrawnAndSaved) {
    const fs::path file =
        fs::temp_directory_path() / ("gallery-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform->saveScreenshot(file.string()));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1920);
    EXPECT_EQ(s->h, 1080);
    // Gives each pixel the form 0xAARRGGBB whatever format the file was loaded in, which the
    // shifts and the mask below rely on.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    auto px = [&](Vec2 p) {  // screen y up
        // Turns a y counted from the bottom into a row counted from the top: y 5 is row 1075. The
        // point must have y from 1 to 1080, since y 0 would give row 1080, one past the last. The
        // pitch is in bytes, hence the division by 4.
        const int x = static_cast<int>(p.x), y = 1080 - static_cast<int>(p.y);
        return static_cast<const Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x] & 0xFFFFFFu;
    };
    // The accent button is drawn where the pointer finds it; the background is not accent.
    const Uint32 button = px(centre(*ctl->playButton) + Vec2{-150, 0});
    // Bits 16 to 23 are red. The background's red is 0x12, or 18, far below the 150 asked of the
    // button.
    EXPECT_GT((button >> 16) & 0xFF, 150u) << std::hex << button;
    EXPECT_EQ(px({5, 5}), 0x121620u);  // the palette background
    SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
    fs::remove(file);
}

TEST_F(GalleryTest, QualityChangeRemakesPicturesAndKeepsDrawing) {
    const int before = platform->graphics().sprites().rasterisedCount();
    Quality::setLevel(1);
    run(2);
    EXPECT_GT(platform->graphics().sprites().rasterisedCount(), before);
    Quality::setLevel(3);
    run(1);
}

// A component that counts Escape releases, as pages do for Back.
class BackCounter : public Component {
public:
    int backs = 0;

protected:
    // Adds one for each frame that reports the release, so a release reported in two frames would
    // count twice.
    void update() override { backs += Input::getKeyUp(Key::Escape) ? 1 : 0; }
};

TEST_F(GalleryTest, KeysQueuedBetweenFramesReachTheNextFrame) {
    auto& counter = GameObject::create("Back").addComponent<BackCounter>();
    // Press and release are queued for separate frames, so the key is seen held in between.
    Input::instance().queueKey(Key::Escape, true);
    run(1);
    EXPECT_TRUE(Input::getKey(Key::Escape));
    Input::instance().queueKey(Key::Escape, false);
    run(1);
    EXPECT_EQ(counter.backs, 1);
    run(1);
    EXPECT_EQ(counter.backs, 1) << "released once, seen once";
}

TEST_F(GalleryTest, TheNameFieldPlacesItsCaretByTheFontsWidths) {
    InputField& f = *ctl->nameField;
    PointerRouter& r = platform->router();
    r.pointerDown(0, centre(f));
    r.pointerUp(0, centre(f));
    ASSERT_TRUE(f.focused());
    // The ô takes two bytes in UTF-8 and caret positions count bytes: W is at 8, i at 9, m at 10
    // and the end at 11.
    const std::string name = "Rak\u00f4to Wim";
    platform->events().keys().text(name.c_str());
    run(1);
    ASSERT_EQ(f.text(), name);
    const Text& label = *f.textComponent;
    // Narrow and wide letters: the edges follow the font, not a fixed advance.
    EXPECT_GT(label.widthOf("W") - label.widthOf("i"), 10.0f);
    f.setCaretPosition(8);  // after "Rakôto "
    EXPECT_GT(f.caretX(), label.widthOf("Rak\u00f4to") + 5)
        << "a caret after a space stands past it";
    Vec2 k[4];
    label.gameObject().getComponent<RectTransform>()->worldCorners(k);
    // Corners 0 and 1 are the two ends of the left edge, so y is the label's mid-height.
    const float left = k[0].x, y = (k[0].y + k[1].y) / 2;
    // A press just past each character's left edge puts the caret at that edge.
    for (std::size_t at : {0u, 1u, 3u, 5u, 8u, 9u, 10u, 11u}) {
        // 40 frames are about 0.67 s, long enough that a press does not pair with the one before.
        // Position 4 is left out of the list because it falls inside the ô.
        run(40);  // apart: single presses
        const float x = left + label.widthOf(name.substr(0, at)) + 2;
        r.pointerDown(0, {x, y});
        r.pointerUp(0, {x, y});
        EXPECT_EQ(f.caretPosition(), at) << at;
    }
    // A double press on "Rakôto" selects it, and the frame shows the selection behind it.
    run(40);
    // No frame runs between the two presses that follow, which makes them a double press.
    const Vec2 inWord{left + label.widthOf("Ra"), y};
    r.pointerDown(0, inWord);
    r.pointerUp(0, inWord);
    r.pointerDown(0, inWord);
    r.pointerUp(0, inWord);
    EXPECT_EQ(f.selectedText(), "Rak\u00f4to");
    run(1);
    SDL_Surface* s = platform->display().captureFrame();
    ASSERT_NE(s, nullptr);
    auto red = [&](Vec2 p) {  // the frame is ARGB
        const int x = static_cast<int>(p.x), row = 1080 - static_cast<int>(p.y);
        return (static_cast<const Uint32*>(s->pixels)[row * (s->pitch / 4) + x] >> 16) & 0xFFu;
    };
    // Above the letters, inside the selection's band; and past the text.
    const Uint32 selected = red({left + 3, y + 22});
    // Taken on the same row as the selected sample, so the selection is what sets the two apart.
    const Uint32 unselected = red({left + label.widthOf(name) + 20, y + 22});
    EXPECT_GT(selected, unselected + 40) << "the accent shows behind the selected word";
    SDL_FreeSurface(s);
    f.endEdit();
}

// A component that counts Escape releases, as pages do for Back.
class BackCounterToo : public Component {
public:
    int backs = 0;

protected:
    void update() override { backs += Input::getKeyUp(Key::Escape) ? 1 : 0; }
};

TEST_F(GalleryTest, EscapeThatClosesTheOpenListIsNotAlsoThePagesBack) {
    auto& counter = GameObject::create("Back").addComponent<BackCounterToo>();
    // Fed at the point of the frame where the platform pumps SDL's events
    // (subscribed after it, so right after its pump).
    std::vector<SDL_Event> pending;
    // The lambda refers to the vector above. Being declared after it, the subscription object is
    // destroyed first when the test ends.
    auto feed = eng.hooks.beforeFrame.subscribe([&] {
        for (const SDL_Event& e : pending) platform->events().handle(e);
        // Without this, every later frame would deliver the same events again.
        pending.clear();
    });
    auto escape = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_ESCAPE;
        pending.push_back(e);
        // One frame for each event, so press and release never share a frame.
        run(1);
    };
    Dropdown& d = *ctl->region;
    PointerRouter& r = platform->router();
    r.pointerDown(0, centre(d));
    r.pointerUp(0, centre(d));
    ASSERT_TRUE(d.expanded());
    escape(SDL_KEYDOWN);
    escape(SDL_KEYUP);
    EXPECT_FALSE(d.expanded());
    // The release must be swallowed too, not just the press that closes the list, because the
    // counter watches releases. The second pair proves that the counter does work.
    EXPECT_EQ(counter.backs, 0);
    escape(SDL_KEYDOWN);
    escape(SDL_KEYUP);
    EXPECT_EQ(counter.backs, 1) << "with the list closed, Escape is Back";
}

TEST_F(GalleryTest, TheRegionListOpensUpwardsOnTheChosenRegionAndScrolls) {
    Dropdown& d = *ctl->region;
    PointerRouter& r = platform->router();
    r.pointerDown(0, centre(d));
    r.pointerUp(0, centre(d));
    ASSERT_TRUE(d.expanded());
    run(1);
    ScrollRect& list = *d.listScroll();
    Vec2 panel[4], dropdown[4];
    list.gameObject().getComponent<RectTransform>()->worldCorners(panel);
    d.gameObject().getComponent<RectTransform>()->worldCorners(dropdown);
    // The panel's bottom edge lies above the dropdown's top edge.
    EXPECT_GT(panel[0].y, dropdown[1].y) << "more room above";
    EXPECT_LE(panel[1].y, 1080.0f);
    EXPECT_GT(list.scrollRange(), 0.0f);
    EXPECT_EQ(d.highlighted(), 2);
    KeyRouter& keys = platform->events().keys();
    for (int i = 0; i < 10; ++i) {
        keys.keyDown(Key::Down, false, false, 0.0);
        // Each press is released, so the ten count as separate presses and not as a held key: 2 +
        // 10 gives 12.
        keys.keyUp(Key::Down);
    }
    EXPECT_EQ(d.highlighted(), 12);
    EXPECT_GT(list.scrollOffset(), 0.0f) << "scrolled to keep the highlight in view";
    // Takes the highlighted option and closes the list, with no frame needed in between.
    keys.keyDown(Key::Enter, false, false, 0.0);
    keys.keyUp(Key::Enter);
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.captionText->text(), "Diana");
}

TEST(GalleryCommandLine, ScreenshotNeedsFrames) {
    const std::string cmd =
        std::string(QUILLON_BINARY) +
        " --headless --scene gallery --screenshot /tmp/never.png > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code, so it is unpacked first. A program the
    // shell cannot find would give 127, which the check for 2 tells apart.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

TEST(GalleryCommandLine, HeadlessFramesScreenshot) {
    const fs::path file =
        fs::temp_directory_path() / ("gallery-cli-" + std::to_string(::getpid()) + ".png");
    const std::string cmd = std::string(QUILLON_BINARY) +
                            " --headless --frames 30 --scene gallery --screenshot " +
                            file.string() + " > /dev/null 2>&1";
    // A wait status of 0 means a normal exit with code 0, so it needs no unpacking.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1920);
    SDL_FreeSurface(s);
    fs::remove(file);
}
