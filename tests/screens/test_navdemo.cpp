/*
 * Plays through the demo menu once, from the Home page to a confirmed quit, and checks the page
 * shown, the stored volumes, the audio device and the quit dialog. The fixture attaches a headless
 * platform to the engine, loads the scene and runs a few frames before it looks up the two
 * managers. Each step of the test injects input, runs frames and then reads state. The steps share
 * one engine and one settings file, so each builds on the state the steps before it left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "scenes/SceneRegistry.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"

using namespace engine;
namespace fs = std::filesystem;

// The demo menu on the real platform backend, headless, driven by pointer
// and keys as a player would. With QUILLON_NAVDEMO_SHOTS set to a folder, it
// saves a picture of each step there.
class NavDemoTest : public ::testing::Test {
protected:
    // The process id in the file name keeps test processes that run at the same time from sharing
    // settings.
    NavDemoTest()
        : settingsFile(fs::temp_directory_path() /
                       ("navdemo-" + std::to_string(::getpid()) + ".json")) {
        // A leftover file would hide whether the first showing of Options writes the starting
        // volumes, so it goes before Settings is pointed at the path.
        fs::remove(settingsFile);
        Settings::useFile(settingsFile);
        Resources::setRoot(QUILLON_ASSETS);
        PlatformOptions o;
        o.headless = true;
        o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "ui");
        platform = std::make_unique<Platform>(o);
        EXPECT_TRUE(platform->attach(eng));
        registerScenes(eng.scenes());
        eng.scenes().loadScene("navdemo");
        frames(3);
        screens = eng.scenes().findComponent<UIScreenManager>();
        dialogs = eng.scenes().findComponent<UIDialogManager>();
    }
    // The body runs before the members are destroyed, so the platform can still be detached from a
    // living engine.
    ~NavDemoTest() override {
        platform->detach(eng);
        fs::remove(settingsFile);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.runFrame(1.0 / 60.0);
    }
    // Paths start below the NavDemo object. A path that is not found there fails the test but
    // yields the root, so the caller still has an object to work with.
    GameObject& find(const std::string& path) {
        GameObject* root = eng.world().find("NavDemo");
        GameObject* o = root ? root->findChild(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *root;
    }
    // Halfway between two opposite corners: (100, 50) and (300, 90) give (200, 70).
    Vec2 centre(GameObject& o) {
        Vec2 k[4];
        o.getComponent<RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    // The press goes to a screen position, not to the named object, so whatever lies on top there
    // receives it. No frame runs here; callers run them.
    void click(const std::string& path) {
        const Vec2 at = centre(find(path));
        platform->router().pointerDown(0, at);
        platform->router().pointerUp(0, at);
    }
    void shot(const std::string& name) {
        if (const char* dir = std::getenv("QUILLON_NAVDEMO_SHOTS"))
            platform->saveScreenshot((fs::path(dir) / (name + ".png")).string());
    }
    std::string page() const { return screens->screens[screens->currentPage]->gameObject().name(); }

    const fs::path settingsFile;
    Engine eng;
    // Declared after the engine and therefore destroyed before it.
    std::unique_ptr<Platform> platform;
    UIScreenManager* screens = nullptr;
    UIDialogManager* dialogs = nullptr;
};

TEST_F(NavDemoTest, PagesVolumesAndTheQuitQuestionWorkAsAPlayerUsesThem) {
    // Has to stop the test on failure, because page() dereferences screens.
    ASSERT_TRUE(screens && dialogs);
    EXPECT_EQ(page(), "Home");
    EXPECT_TRUE(AudioDevice::current().musicPlaying());
    shot("home");

    click("Screens/Home/Options");
    frames(20);
    EXPECT_EQ(page(), "Options");
    EXPECT_FALSE(find("Screens/Home").activeSelf());
    // A new Settings object on the same file reads what was stored; the fallback of -1 tells a
    // missing key from a real volume.
    EXPECT_FLOAT_EQ(Settings(settingsFile).getFloat("SoundVolume", -1), 0.5f)
        << "the first showing stores the starting volumes";

    // Drag the music slider's handle to the left end.
    auto* music = find("Screens/Options/Volumes/Music").getComponent<Slider>();
    const Vec2 handle = centre(music->handleRect->gameObject());
    PointerRouter& r = platform->router();
    r.pointerDown(0, handle);
    r.pointerMove(0, handle + Vec2{-120, 0});
    // Both offsets count from the grab point, so the pointer ends 600 to the left, not 720.
    r.pointerMove(0, handle + Vec2{-600, 0});
    r.pointerUp(0, handle + Vec2{-600, 0});
    EXPECT_FLOAT_EQ(music->value(), 0.0f);
    EXPECT_FLOAT_EQ(Settings(settingsFile).getFloat("MusicVolume", -1), 0.0f);
    frames(2);
    EXPECT_FLOAT_EQ(AudioDevice::current().musicVolume(), 0.0f);
    shot("options");

    // The back key returns home.
    Input::instance().queueKey(Key::Escape, true);
    // The press gets a frame of its own, so the release arrives in a later one.
    frames(1);
    Input::instance().queueKey(Key::Escape, false);
    frames(20);
    EXPECT_EQ(page(), "Home");

    LogCapture log;
    click("Screens/Home/Quit");
    frames(20);
    ASSERT_TRUE(dialogs->dialogShown());
    EXPECT_EQ(dialogs->title->text(), "Quit Quillon?");
    EXPECT_FALSE(find("Dialogs/Generic dialog/Window/Answers/Cancel").activeSelf());
    shot("dialog");
    // Home is still active behind the dialog, so the button is found and has a position to click.
    click("Screens/Home/Options");  // under the backdrop
    frames(1);
    EXPECT_EQ(page(), "Home");
    click("Dialogs/Generic dialog/Window/Answers/No");
    frames(20);
    EXPECT_TRUE(log.contains("navdemo: answer 2"));
    EXPECT_FALSE(dialogs->dialogShown());
    EXPECT_FALSE(find("Dialogs/Generic dialog").activeSelf());
    EXPECT_FALSE(eng.quitRequested());

    // Asking again also shows that answering No left the dialog usable.
    click("Screens/Home/Quit");
    frames(20);
    click("Dialogs/Generic dialog/Window/Answers/Yes");
    frames(2);
    EXPECT_TRUE(eng.quitRequested());
}
