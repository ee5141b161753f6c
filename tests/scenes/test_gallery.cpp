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
#include "engine/input/PointerRouter.h"
#include "engine/ui/Animator.h"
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
    ~GalleryTest() override { platform->detach(eng); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) eng.runFrame(1.0 / 60.0);
    }
    Vec2 centre(const Component& c) {
        Vec2 k[4];
        c.gameObject().getComponent<RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    Engine eng;
    std::unique_ptr<Platform> platform;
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
    EXPECT_GT(s.value(), 0.6f);
    run(1);
    EXPECT_NE(ctl->volumeLabel->text(), "Volume: 50 %");

    const bool wasOn = ctl->soundToggle->isOn();
    r.pointerDown(0, centre(*ctl->soundToggle));
    r.pointerUp(0, centre(*ctl->soundToggle));
    EXPECT_NE(ctl->soundToggle->isOn(), wasOn);

    r.pointerDown(0, centre(*ctl->language));
    r.pointerUp(0, centre(*ctl->language));
    ASSERT_TRUE(ctl->language->expanded());
    run(1);
    const Vec2 english = centre(*ctl->language->optionButtons()[1]);
    r.pointerDown(0, english);
    r.pointerUp(0, english);
    EXPECT_EQ(ctl->language->value(), 1);

    r.pointerDown(0, centre(*ctl->animateButton));
    r.pointerUp(0, centre(*ctl->animateButton));
    run(2);
    EXPECT_EQ(ctl->emblem->currentState(), "pop");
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
    ASSERT_TRUE(captions["Disabled"] && captions["Play"]);
    EXPECT_LT(captions["Disabled"]->drawColor(1.0f).a, 160);
    EXPECT_EQ(captions["Play"]->drawColor(1.0f).a, 255);
    ctl->playButton->interactable = false;
    run(1);
    EXPECT_LT(captions["Play"]->drawColor(1.0f).a, 160) << "follows the button";
}

TEST_F(GalleryTest, StillFramesRasteriseNothingNew) {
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
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    auto px = [&](Vec2 p) {  // screen y up
        const int x = static_cast<int>(p.x), y = 1080 - static_cast<int>(p.y);
        return static_cast<const Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x] & 0xFFFFFFu;
    };
    // The accent button is drawn where the pointer finds it; the background is not accent.
    const Uint32 button = px(centre(*ctl->playButton) + Vec2{-150, 0});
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
    void update() override { backs += Input::getKeyUp(Key::Escape) ? 1 : 0; }
};

TEST_F(GalleryTest, KeysQueuedBetweenFramesReachTheNextFrame) {
    auto& counter = GameObject::create("Back").addComponent<BackCounter>();
    Input::instance().queueKey(Key::Escape, true);
    run(1);
    EXPECT_TRUE(Input::getKey(Key::Escape));
    Input::instance().queueKey(Key::Escape, false);
    run(1);
    EXPECT_EQ(counter.backs, 1);
    run(1);
    EXPECT_EQ(counter.backs, 1) << "released once, seen once";
}

TEST(GalleryCommandLine, ScreenshotNeedsFrames) {
    const std::string cmd =
        std::string(QUILLON_BINARY) +
        " --headless --scene gallery --screenshot /tmp/never.png > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

TEST(GalleryCommandLine, HeadlessFramesScreenshot) {
    const fs::path file =
        fs::temp_directory_path() / ("gallery-cli-" + std::to_string(::getpid()) + ".png");
    const std::string cmd = std::string(QUILLON_BINARY) +
                            " --headless --frames 30 --scene gallery --screenshot " +
                            file.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1920);
    SDL_FreeSurface(s);
    fs::remove(file);
}
