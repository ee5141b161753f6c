/*
 * Tests how scenes are changed: the LoadScene loader, the buttons that call it, the splash, the
 * game launcher, a label bound to a stored key, and BaseLoader. A change waits for the preparation
 * tasks, then loads the scene over several frames while a status line shows progress. The fixture
 * registers scenes of a known length and notes when each builder ran, which lets tests name the
 * exact frame or second. Frames are run by hand, so nothing advances between two calls of frame().
 * Whatever must be looked at after a change has to survive it.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "setup/BaseLoader.h"
#include "setup/LoadScene.h"
#include "setup/MenuLoader.h"
#include "setup/SceneButtons.h"
#include "setup/SceneGameLaucher.h"
#include "setup/ScenePage.h"
#include "setup/StoredSettingLabel.h"
#include "startup/PreparationTask.h"
#include "tests/startup/EngineFixture.h"

namespace {

using engine::GameObject;

// Stands in for the blank page and counts how often it was asked to show itself.
class Page : public engine::CloneableComponent<Page>, public ScenePage {
public:
    int shown = 0;
    void EnableMe() override { ++shown; }
};

// Done when the test says so, or (when `timed`) once it timed out.
class HeldTask : public engine::CloneableComponent<HeldTask, PreparationTask> {
public:
    // Set by the test. It ends the coroutine and also makes isDone() true.
    bool finished = false;
    bool timed = false;
    engine::Task computeTask() override { return wait(); }
    // With `timed` off, a timeout is ignored and the task holds for as long as the test wants.
    // With it on, the task counts as done after the time limit although its coroutine is still
    // waiting.
    bool isDone() const override { return finished || (timed && isTimeout()); }

private:
    engine::Task wait() {
        co_await engine::until([this] { return finished; });
    }
};

class SceneLoading : public EngineFixture {
protected:
    // Frame in which each scene's builder ran, and its real time.
    std::vector<std::pair<std::string, std::uint64_t>> builds;
    // Unscaled time, because some tests stop the game clock, and the scaled time would then stay
    // at 0.
    double lastBuildRealTime = -1;

    // A scene whose load takes four frame ends (builder, two steps, activation).
    void addTimedScene(const std::string& name) {
        // The builder runs later than this call, so it keeps its own copy of the name. It also
        // keeps `this`, so the fixture has to outlive the load.
        scenes().registerScene(name, [this, name](engine::SceneBuild& b) {
            builds.emplace_back(name, engine.time().frameCount());
            lastBuildRealTime = engine.time().unscaledTime();
            b.create(name + "Root");
            // The steps do nothing; each one merely adds a frame to the load. With the builder and
            // the activation that makes four parts, hence progress in quarters.
            b.step([] {});
            b.step([] {});
        });
    }
    // True from the moment the builder ran, which is earlier than isLoaded(). That makes it the
    // right question when a test asks whether a change is still being held back.
    bool buildStarted(const std::string& name) const {
        for (const auto& [scene, frame] : builds)
            if (scene == name) return true;
        return false;
    }
    LoadScene& loaderWith(engine::Text* status = nullptr, Page* blank = nullptr) {
        auto& loader = GameObject::create("Loader").addComponent<LoadScene>();
        loader.status = status;
        loader.blankPage = blank;
        return loader;
    }
    // Has to survive the change of scene, since it is shown a second time after the new scene has
    // loaded.
    Page& survivingPage() {
        GameObject& o = GameObject::create("Blank");
        o.dontDestroyOnLoad();
        return o.addComponent<Page>();
    }
};

// Two tasks are finished at different times to show that the loader waits for both, and then the
// frames of the load are followed one by one.
TEST_F(SceneLoading, AChangeWaitsForEveryTaskThenLoadsInTheFrameTheyAreDone) {
    addTimedScene("Rules");
    auto& first = GameObject::create("Inspector").addComponent<HeldTask>();
    auto& second = GameObject::create("Logger").addComponent<HeldTask>();
    Page& blank = survivingPage();
    GameObject& statusObject = GameObject::create("Status");
    statusObject.dontDestroyOnLoad();
    auto& status = statusObject.addComponent<engine::Text>();
    // Created after the tasks, because the loader collects the ones present when it wakes. They
    // are listed in the order of their creation.
    LoadScene& loader = loaderWith(&status, &blank);
    ASSERT_EQ(loader.tasks.size(), 2u);
    ASSERT_EQ(loader.tasks[0].get(), &first);

    loader.callScene(LoadScene::SCENE_RULES);
    EXPECT_EQ(blank.shown, 1) << "the blank page shows at once";
    for (int i = 0; i < 5; ++i) frame();
    // The second task ends first, so a loader that looked at just one end of its list would be
    // caught here.
    second.finished = true;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(buildStarted("Rules")) << "one task still runs";
    EXPECT_EQ(status.text(), "");

    first.finished = true;
    frame();
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].second, engine.time().frameCount()) << "asked in the frame both are done";
    // Collects the texts without repeats, starting with the one from the frame in which the load
    // began.
    std::vector<std::string> lines{status.text()};
    framesUntil([&] {
        if (lines.back() != status.text()) lines.push_back(status.text());
        return scenes().isLoaded("Rules");
    });
    // One more frame lets the loader notice the end of the load, clear the status line and show
    // the page again.
    frame();
    if (lines.back() != status.text()) lines.push_back(status.text());
    // Four parts give 0, 25, 50 and 75 percent. When the last part is done the line is emptied, so
    // 100% does not appear.
    EXPECT_EQ(lines, (std::vector<std::string>{"Loading 0%", "Loading 25%", "Loading 50%",
                                               "Loading 75%", ""}));
    EXPECT_EQ(blank.shown, 2) << "shown again once loaded";
    EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{"Rules"}));
    EXPECT_EQ(&LoadScene::instance(), &loader) << "the loader survives the change";
}

TEST_F(SceneLoading, ATaskThatNeverEndsHoldsTheChangeUntilItTimesOut) {
    addTimedScene("Infos");
    engine.time().setTimeScale(0);  // the time limit counts real time
    auto& inspector = GameObject::create("Inspector").addComponent<HeldTask>();
    inspector.timed = true;
    // Started at real time 0, which is where the count of the time limit begins.
    inspector.StartTask();
    LoadScene& loader = loaderWith();
    loader.callScene(LoadScene::SCENE_INFOS);
    // At 0.5 s a frame, 100 frames give 50 s, ample room for the limit to pass while still ending
    // the test if it does not.
    framesUntil([&] { return buildStarted("Infos"); }, 100, 0.5);
    // Thirty frames reach exactly 15.0 s, which is not yet over the limit. The thirty-first, at
    // 15.5 s, is the first that is.
    EXPECT_DOUBLE_EQ(lastBuildRealTime, 15.5) << "held for more than 15 s, then let go";
    EXPECT_FALSE(inspector.finished);
}

TEST_F(SceneLoading, ATaskWhoseObjectIsGoneNoLongerHolds) {
    addTimedScene("Options");
    auto& task = GameObject::create("Start").addComponent<HeldTask>();
    LoadScene& loader = loaderWith();
    loader.callScene(LoadScene::SCENE_OTPTIONS);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(buildStarted("Options"));
    // The task was never finished, so the change can go ahead only if the loader stops counting a
    // task whose object is gone.
    task.gameObject().destroy();
    framesUntil([&] { return scenes().isLoaded("Options"); }, 20);
    EXPECT_TRUE(scenes().isLoaded("Options"));
}

TEST_F(SceneLoading, InstanceMakesALoaderWhenTheSceneHasNone) {
    addTimedScene("Launcher");
    addTimedScene("Menu");
    // No loader exists yet, so this call makes one, and the next call has to return the same one.
    LoadScene& made = LoadScene::instance();
    EXPECT_TRUE(made.gameObject().survivesSceneChange());
    EXPECT_EQ(&LoadScene::instance(), &made);
    EXPECT_TRUE(made.tasks.empty());
    made.callScene(LoadScene::SCENE_LAUNCHER);  // no status line, no blank page
    framesUntil([&] { return scenes().isLoaded("Launcher"); }, 20);
    EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{"Launcher"}));

    // A loader of a later scene takes over when it wakes.
    LoadScene& later = loaderWith();
    // The newer loader replaces the one made on demand as soon as it wakes, and it stays the
    // instance through the change that follows.
    EXPECT_EQ(&LoadScene::instance(), &later);
    later.callScene(LoadScene::SCENE_HOME);
    framesUntil([&] { return scenes().isLoaded("Menu"); }, 20);
    EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(&LoadScene::instance(), &later);
}

// A loader destroyed in this frame is still there until the frame ends, but
// every task started on it is dropped: a change asked for meanwhile goes
// through a new loader instead of nowhere.
TEST_F(SceneLoading, ALoaderOnItsWayOutIsNotHandedOut) {
    addTimedScene("Rules");
    addTimedScene("Menu");
    const std::pair<const char*, std::function<void(LoadScene&)>> cases[] = {
        {"its object destroyed", [](LoadScene& l) { l.gameObject().destroy(); }},
        {"the loader alone destroyed", [](LoadScene& l) { l.destroy(); }},
    };
    for (const auto& [name, destroy] : cases) {
        SCOPED_TRACE(name);
        LoadScene& old = loaderWith();
        // No frame runs between this and the next call, so the old loader still exists when the
        // instance is asked for.
        destroy(old);
        LoadScene& used = LoadScene::instance();
        EXPECT_NE(&used, &old);
        // The first round goes to "Rules" and the second to "Menu", so each round waits for a
        // scene that is not already loaded.
        const char* scene = scenes().isLoaded("Rules") ? "Menu" : "Rules";
        used.callScene(scene);
        framesUntil([&] { return scenes().isLoaded(scene); }, 20);
        EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{scene}));
        EXPECT_EQ(&LoadScene::instance(), &used);
    }
}

TEST_F(SceneLoading, AnUnknownSceneShowsNoProgressAndAWrongPageIsRefused) {
    Page& blank = survivingPage();
    auto& status = GameObject::create("Status").addComponent<engine::Text>();
    LoadScene& loader = loaderWith(&status, &blank);
    loader.callScene("Nowhere");
    frame();
    EXPECT_EQ(status.text(), "") << "a load that ends at once shows no progress";
    // The page is shown once before and once after the attempt, even though the scene could not be
    // loaded.
    EXPECT_EQ(blank.shown, 2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "'Nowhere' is not registered"));

    // The field accepts any component, and whether it is a page is found out when the scene is
    // called. A wrong one is logged by the name of its object.
    loader.blankPage = &status;  // a label, not a page
    loader.callScene("Nowhere");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "blankPage on Status is not a page"));
}

TEST_F(SceneLoading, SceneButtonsLoadTheirScenes) {
    struct Case {
        const char* scene;
        std::function<void(GameObject&)> press;
    };
    const Case cases[] = {
        {"Menu", [](GameObject& o) { o.addComponent<CallHome>().callHome(); }},
        {"Infos", [](GameObject& o) { o.addComponent<CallInfos>().callInfos(); }},
        {"Launcher", [](GameObject& o) { o.addComponent<CallLauncher>().callLauncher(); }},
        {"OnlineLobby", [](GameObject& o) { o.addComponent<CallLobby>().callLobby(); }},
        {"Options", [](GameObject& o) { o.addComponent<CallOptions>().callOptions(); }},
        {"Rules", [](GameObject& o) { o.addComponent<CallRules>().callRules(); }},
    };
    // A single loader serves all six buttons, as it survives each change. The buttons do not, so
    // each round makes a new one.
    loaderWith();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        addTimedScene(c.scene);
        c.press(GameObject::create("Button"));
        framesUntil([&] { return scenes().isLoaded(c.scene); }, 20);
        EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{c.scene}));
    }
}

TEST_F(SceneLoading, ButtonsRememberTheLoaderTheyFoundAndOnlyOptionsNeedsIt) {
    addTimedScene("Menu");
    addTimedScene("Options");
    GameObject& buttons = GameObject::create("Buttons");
    auto& options = buttons.addComponent<CallOptions>();
    auto& home = buttons.addComponent<CallHome>();
    // The button looks for a loader when it is added, and there is none at this point.
    EXPECT_FALSE(options.loader);
    options.callOptions();
    frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no scene loader was found"));
    EXPECT_TRUE(builds.empty());
    // Unlike the home button, the options button does not ask for the shared instance, so pressing
    // it without a loader must not create one.
    EXPECT_EQ(scenes().findComponent<LoadScene>(), nullptr) << "nothing made on its behalf";

    home.callHome();  // the shared instance, made now
    framesUntil([&] { return scenes().isLoaded("Menu"); }, 20);
    EXPECT_TRUE(scenes().isLoaded("Menu"));
    LoadScene* loader = scenes().findComponent<LoadScene>();
    ASSERT_NE(loader, nullptr);
    // Added after the loader was made, so it finds it, although that loader lives among the
    // objects that outlast a scene.
    auto& later = GameObject::create("Later").addComponent<CallOptions>();
    EXPECT_EQ(later.loader.get(), loader) << "found among the survivors";
}

TEST_F(SceneLoading, TheSplashWaitsRealTimeEvenWhenTimeStandsStill) {
    addTimedScene("Menu");
    engine.time().setTimeScale(0);
    GameObject& splash = GameObject::create("Splash");
    auto& progress = GameObject::create("Progress").addComponent<engine::Text>();
    // The splash scene is replaced at the end, and the loop still reads this label after that.
    progress.gameObject().dontDestroyOnLoad();
    auto& menuLoader = splash.addComponent<MenuLoader>();
    EXPECT_FLOAT_EQ(menuLoader.displayTime, 2.5f);
    menuLoader.progress = &progress;
    frame(0.5);  // start() at real time 0.5
    std::vector<std::string> lines;
    framesUntil(
        [&] {
            // Keeps each text once and leaves out the empty label from before the load.
            if (!progress.text().empty() && (lines.empty() || lines.back() != progress.text()))
                lines.push_back(progress.text());
            return scenes().isLoaded("Menu");
        },
        40, 0.5);
    // The start falls at 0.5 s, and 2.5 s of display time brings it to 3.0 s. The game clock is
    // stopped, so only real time can get there.
    EXPECT_DOUBLE_EQ(lastBuildRealTime, 3.0) << "2.5 s of real time after the start";
    EXPECT_DOUBLE_EQ(engine.time().time(), 0.0);
    EXPECT_EQ(lines, (std::vector<std::string>{"25%", "50%", "75%"}));
    EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{"Menu"}));
}

// The fraction is cut and not rounded: 0.125 gives 12 and 0.999 gives 99, so 100% appears only for
// a full 1.0.
TEST(MenuLoaderText, CutsThePercentageToAWholeNumber) {
    // 0.9f lies slightly below 0.9. Multiplied by 100 in double precision it would be cut to 89,
    // so this case depends on the multiplication staying in float.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"}, {0.9f, "90%"}, {0.999f, "99%"}, {0.125f, "12%"}, {1.0f, "100%"},
    };
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(MenuLoader::progressText(fraction), text) << fraction;
}

TEST_F(SceneLoading, TheLauncherStoresALocalGameAndLoadsTheTheme) {
    addTimedScene("OLDPAPER");
    addScene("Launcher");
    scenes().loadScene("Launcher");
    // Starts as an online game, so the 0 found at the end was written by the launcher.
    settings().setInt("isOnline", 1);
    settings().setString("miniName", "OLDPAPER");
    settings().save();
    GameObject::create("Play").addComponent<SceneGameLaucher>().launch();
    framesUntil([&] { return scenes().isLoaded("OLDPAPER"); }, 20);
    EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{"OLDPAPER"}));
    settings().reload();
    // The default of -1 keeps a missing key from passing as the stored 0.
    EXPECT_EQ(settings().getInt("isOnline", -1), 0) << "stored and saved";
}

TEST_F(SceneLoading, TheLauncherRefusesANameThatIsNotAGameScene) {
    addTimedScene("Menu");
    // "Menu" is a registered scene but not a game, the second name is empty, and the third has the
    // wrong case. Being loadable is therefore not enough.
    for (const char* name : {"Menu", "", "oldpaper"}) {
        SCOPED_TRACE(name);
        settings().setInt("isOnline", 1);
        settings().setString("miniName", name);
        GameObject::create("Play").addComponent<SceneGameLaucher>().launch();
        for (int i = 0; i < 5; ++i) frame();
        EXPECT_TRUE(builds.empty());
        // The refusal comes before the launcher touches the settings, so the game is still marked
        // as online.
        EXPECT_EQ(settings().getInt("isOnline"), 1);
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, "is not a game scene"));
    }
}

TEST_F(SceneLoading, TheStoredSettingLabelFollowsWrites) {
    GameObject& o = GameObject::create("Name");
    auto& text = o.addComponent<engine::Text>();
    text.setText("placeholder");
    auto& label = o.addComponent<StoredSettingLabel>();
    // Set before the first frame, so the label already reads this key when the text is first
    // refreshed.
    label.keyName = "playerMain";
    EXPECT_EQ(label.txt.get(), &text);
    frame();
    // The placeholder has to go even though the key does not exist. Deleting the key later brings
    // the label back to this state.
    EXPECT_EQ(text.text(), "") << "a missing key shows nothing";
    settings().setString("playerMain", "Rija");
    frame();
    EXPECT_EQ(text.text(), "Rija");
    settings().setString("playerMain", "Soa");
    frame();
    EXPECT_EQ(text.text(), "Soa");
    settings().deleteKey("playerMain");
    frame();
    EXPECT_EQ(text.text(), "");
}

class Lobby : public engine::CloneableComponent<Lobby, BaseLoader> {
public:
    // LoadLevelSimple() returns a task that does not run until it is started, so this wrapper
    // starts it on the component itself.
    void join(std::string level) { startTask(LoadLevelSimple(std::move(level))); }
};

TEST_F(SceneLoading, TheBaseLoaderSurvivesAndLogsItsLoads) {
    addTimedScene("SWEETCANDY");
    auto& lobby = GameObject::create("Lobby").addComponent<Lobby>();
    // Survival is not set when the component is added; the first frame brings it. A change asked
    // for before that frame would take the object away.
    EXPECT_FALSE(lobby.gameObject().survivesSceneChange());
    frame();
    EXPECT_TRUE(lobby.gameObject().survivesSceneChange());
    lobby.join("SWEETCANDY");
    // Read before another frame runs, so it is the same frame number that the start line in the
    // log carries.
    const std::uint64_t asked = engine.time().frameCount();
    framesUntil([&] { return scenes().isLoaded("SWEETCANDY"); }, 20);
    // The finishing line is written a frame after the scene counts as loaded, and its frame number
    // is compared with the current one below.
    frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info,
                             "Start loading scene SWEETCANDY at frame " + std::to_string(asked)));
    // This loader logs 100% as well, whereas the status line of LoadScene is emptied after 75%.
    for (const char* percent : {"25%", "50%", "75%", "100%"})
        EXPECT_TRUE(log.contains("BaseLoader is loading SWEETCANDY " + std::string(percent)))
            << percent;
    EXPECT_TRUE(log.contains("Finished loading scene SWEETCANDY at frame " +
                             std::to_string(engine.time().frameCount())));
    EXPECT_NE(scenes().find("Lobby"), nullptr);
}

}  // namespace
