/*
 * Drives the scene manager through whole loads and checks which objects exist, which scene is
 * active and in what order the hooks ran. Scenes are registered as builder callbacks; Recorder
 * components write their hooks to a shared trace, which the tests compare as one string. A load
 * asked from plain test code runs at once. One asked during a frame, or by a hook or task outside
 * a load, waits for the frame's end, and one asked while another load or an unload is running
 * follows it. Async loads move on as frames are run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/engine/core/Recorder.h"

using engine::Engine;
using engine::GameObject;
using engine::LoadMode;

namespace {

struct Scenes : ::testing::Test {
    // Declared before the engine because members are destroyed in reverse order: recorders hold a
    // pointer to the trace and may still write to it while the engine is torn down.
    Trace trace;
    Engine engine;
    // Bound from engine, so it has to stay declared after it.
    engine::SceneManager& scenes = engine.scenes();

    // A scene with one recorded object named like the scene.
    void addScene(const std::string& name) {
        // The name is captured by value because the builder runs later, when the caller's string
        // may be gone. Updates are not recorded, which keeps the expected traces down to the hooks
        // that loading causes.
        scenes.registerScene(name, [this, name](engine::SceneBuild& b) {
            b.create(name).addComponent<Recorder>(&trace).recordUpdates = false;
        });
    }
    void frame() { engine.runFrame(1.0 / 60.0); }
    // Keeps the world's own order, and callers compare it exactly, so these checks also pin down
    // the order of objects.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (GameObject* o : engine.world().objects()) out.push_back(o->name());
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(Scenes, ObjectsOfASceneWakeOnlyAfterTheBuilderMadeAllOfThem) {
    GameObject* seenByAwake = nullptr;
    scenes.registerScene("s", [&](engine::SceneBuild& b) {
        auto& first = b.create("First").addComponent<Recorder>(&trace);
        first.onAwake = [&](Recorder&) {
            // Second is created after First, so finding it here shows that the builder had
            // finished before the first awake. Second's own awake has not run yet at this point.
            seenByAwake = Engine::instance().scenes().find("Second");
        };
        b.create("Second").addComponent<Recorder>(&trace);
        EXPECT_EQ(trace.joined(), "") << "nothing wakes while the builder runs";
    });
    ASSERT_TRUE(scenes.loadScene("s"));
    EXPECT_NE(seenByAwake, nullptr);
    // Each object gets awake and onEnable as a pair before the next object wakes.
    EXPECT_EQ(trace.joined(), "First.awake First.onEnable Second.awake Second.onEnable");
    EXPECT_EQ(scenes.activeScene(), "s");
    EXPECT_EQ(scenes.find("First")->scene(), "s");
}

TEST_F(Scenes, SingleLoadReplacesEverythingButTheSurvivors) {
    addScene("one");
    addScene("two");
    scenes.loadScene("one");
    GameObject& keeper = GameObject::create("Keeper");
    keeper.addComponent<Recorder>(&trace).recordUpdates = false;
    GameObject& keptChild = GameObject::create("KeptChild", &keeper);
    keptChild.dontDestroyOnLoad();  // marks its root
    GameObject& runtime = GameObject::create("Runtime");
    EXPECT_EQ(runtime.scene(), "one") << "objects made at run time join the active scene";
    // These handles can be tested after the load, whereas the plain reference to runtime dangles
    // once the object is destroyed.
    engine::Ref<GameObject> keeperRef(keeper), runtimeRef(runtime);
    trace.clear();

    scenes.loadScene("two");
    // The old scene is torn down before the new one wakes. Keeper does not appear, because
    // surviving a load neither disables it nor wakes it again.
    EXPECT_EQ(trace.joined(), "one.onDisable one.onDestroy two.awake two.onEnable");
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(keeper.survivesSceneChange());
    EXPECT_FALSE(runtimeRef);
    EXPECT_EQ(scenes.loadedScenes(), Names{"two"});
    EXPECT_EQ(scenes.activeScene(), "two");
    EXPECT_EQ(names(), (Names{"Keeper", "KeptChild", "two"}));
    EXPECT_EQ(scenes.find("Keeper"), &keeper) << "survivors are found like any object";
}

TEST_F(Scenes, AdditiveLoadKeepsTheLoadedScenesAndUnloadRemovesOne) {
    addScene("base");
    addScene("extra");
    scenes.loadScene("base");
    scenes.loadScene("extra", LoadMode::Additive);
    EXPECT_EQ(scenes.loadedScenes(), (Names{"base", "extra"}));
    EXPECT_EQ(scenes.activeScene(), "base");
    EXPECT_EQ(names(), (Names{"base", "extra"}));
    // An additive load leaves the active scene alone, so new objects still join base. That is why
    // New outlives the unload of extra below.
    EXPECT_EQ(GameObject::create("New").scene(), "base");

    trace.clear();
    EXPECT_TRUE(scenes.unloadScene("extra"));
    EXPECT_EQ(trace.joined(), "extra.onDisable extra.onDestroy");
    EXPECT_EQ(names(), (Names{"base", "New"}));
    EXPECT_FALSE(scenes.unloadScene("extra"));
}

TEST_F(Scenes, LoadsAskedDuringAFrameRunAtItsEndInOrder) {
    addScene("Menu");
    addScene("void");
    addScene("OLDPAPER");
    scenes.loadScene("Menu");
    // Menu holds the only Recorder at this point, so the lookup is unambiguous. The reference
    // dangles once the frame below has replaced the scene.
    Recorder& menu = *scenes.findComponent<Recorder>();
    menu.recordUpdates = true;
    bool asked = false;
    menu.onUpdate = [&](Recorder&) {
        if (asked) return;
        asked = true;
        Engine::instance().scenes().loadScene("void");
        Engine::instance().scenes().loadScene("OLDPAPER", LoadMode::Additive);
        EXPECT_EQ(Engine::instance().scenes().activeScene(), "Menu") << "nothing changes mid-frame";
    };
    trace.clear();
    frame();
    // Menu completes its whole frame, lateUpdate included, before the first load removes it. The
    // new objects wake in that same frame but get no start or update until a later one.
    EXPECT_EQ(trace.joined(),
              "Menu.start Menu.update Menu.lateUpdate Menu.onDisable Menu.onDestroy void.awake "
              "void.onEnable OLDPAPER.awake OLDPAPER.onEnable");
    EXPECT_EQ(scenes.loadedScenes(), (Names{"void", "OLDPAPER"}));
    EXPECT_EQ(scenes.activeScene(), "void");
}

TEST_F(Scenes, AsyncLoadReportsProgressOverFrames) {
    addScene("old");
    scenes.loadScene("old");
    int stepsRun = 0;
    scenes.registerScene("big", [&](engine::SceneBuild& b) {
        b.create("BigRoot").addComponent<Recorder>(&trace);
        b.step([&] { ++stepsRun; });
        // The step uses b after the builder has returned, so the build object has to live until
        // its steps have run.
        b.step([&] {
            ++stepsRun;
            b.create("Late");
        });
    });
    trace.clear();
    auto op = scenes.loadSceneAsync("big");
    std::vector<float> progress{op->progress()};
    std::vector<bool> found;
    // The size limit ends the loop if the load never completes, so a fault shows up as a failed
    // comparison and not as a hang.
    while (!op->isDone() && progress.size() < 10) {
        frame();
        progress.push_back(op->progress());
        found.push_back(scenes.find("BigRoot") != nullptr);
    }
    // Four units of work, one per frame: the builder (0.25), the two steps (0.5 and 0.75) and the
    // activation (1).
    EXPECT_EQ(progress, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(found, (std::vector<bool>{false, false, false, true})) << "asleep until activation";
    EXPECT_EQ(stepsRun, 2);
    EXPECT_NE(trace.joined().find("old.onDestroy BigRoot.awake"), std::string::npos)
        << trace.joined();
    EXPECT_NE(scenes.find("Late"), nullptr);
    EXPECT_EQ(scenes.loadedScenes(), Names{"big"});
}

// The shared pointer is taken by value so that the coroutine keeps the operation alive while
// suspended. The vector is only pointed to and must outlive the task.
engine::Task awaitLoad(std::shared_ptr<engine::LoadOperation> op, std::vector<int>* percents) {
    while (!op->isDone()) {
        percents->push_back(static_cast<int>(op->progress() * 100));
        co_await engine::nextFrame();
    }
    percents->push_back(static_cast<int>(op->progress() * 100));
}

TEST_F(Scenes, ATaskCanFollowAnAsyncLoadThatKeepsIt) {
    addScene("next");
    GameObject& loader = GameObject::create("Loader");
    // The task lives on this object, and the single load it follows would otherwise destroy both
    // before 100 is seen.
    loader.dontDestroyOnLoad();
    auto& host = loader.addComponent<Recorder>();
    std::vector<int> percents;
    host.startTask(awaitLoad(scenes.loadSceneAsync("next"), &percents));
    for (int i = 0; i < 4; ++i) frame();
    // Seen at the start, then after the update of frames 1-3; the load moves
    // at each frame's end.
    EXPECT_EQ(percents, (std::vector<int>{0, 0, 50, 100}));
    EXPECT_NE(scenes.find("next"), nullptr);
}

TEST_F(Scenes, ASurvivorMarkedByTheBuilderWakesAndSurvives) {
    addScene("next");
    scenes.registerScene("boot", [this](engine::SceneBuild& b) {
        GameObject& keeper = b.create("Keeper");
        keeper.addComponent<Recorder>(&trace).recordUpdates = false;
        keeper.dontDestroyOnLoad();
    });
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "at once");
        trace.clear();
        if (async) {
            auto op = scenes.loadSceneAsync("boot");
            for (int i = 0; i < 5 && !op->isDone(); ++i) frame();
            ASSERT_TRUE(op->isDone());
        } else {
            scenes.loadScene("boot");
        }
        // A substring is searched for because on the second pass the trace also holds the teardown
        // of "next", left loaded by the first.
        EXPECT_NE(trace.joined().find("Keeper.awake Keeper.onEnable"), std::string::npos)
            << trace.joined();
        ASSERT_NE(scenes.find("Keeper"), nullptr);
        EXPECT_TRUE(scenes.find("Keeper")->survivesSceneChange());
        scenes.loadScene("next");
        EXPECT_NE(scenes.find("Keeper"), nullptr) << "kept through a single load";
        // Removes the survivor so that the second pass cannot find the first pass's Keeper and
        // pass by mistake. The frame lets the destruction take effect.
        scenes.find("Keeper")->destroy();
        frame();
    }
}

TEST_F(Scenes, ObjectsTheBuilderPutsUnderALiveObjectWakeWithTheScene) {
    // Canvas is already awake, and an object placed under it could be woken at once. Both ways in
    // are covered: created under it, and moved there afterwards.
    GameObject& canvas = GameObject::create("Canvas");
    canvas.dontDestroyOnLoad();
    scenes.registerScene("menu", [&](engine::SceneBuild& b) {
        b.create("Panel", &canvas).addComponent<Recorder>(&trace).recordUpdates = false;
        GameObject& moved = b.create("Moved");
        moved.addComponent<Recorder>(&trace).recordUpdates = false;
        moved.setParent(&canvas);
        b.create("Last");
        EXPECT_EQ(trace.joined(), "") << "nothing wakes while the builder runs";
    });
    auto op = scenes.loadSceneAsync("menu");
    frame();
    EXPECT_EQ(trace.joined(), "") << "built, not yet activated";
    // Objects that are built but still asleep are hidden from find.
    EXPECT_EQ(scenes.find("Panel"), nullptr);
    for (int i = 0; i < 3 && !op->isDone(); ++i) frame();
    EXPECT_EQ(trace.joined(), "Panel.awake Panel.onEnable Moved.awake Moved.onEnable");
}

// Two loads of one scene asked in the same frame leave one copy of it, awake,
// whichever way each was asked.
struct TwiceCase {
    const char* name;
    bool firstAsync, secondAsync;
};
// GoogleTest calls this to show the parameter; without it the struct would be printed as raw
// bytes.
void PrintTo(const TwiceCase& c, std::ostream* os) {
    *os << c.name;
}
class LoadTwice : public Scenes, public ::testing::WithParamInterface<TwiceCase> {};

TEST_P(LoadTwice, LeavesOneAwakeCopy) {
    addScene("old");
    scenes.loadScene("old");
    scenes.registerScene("game", [this](engine::SceneBuild& b) {
        b.create("Board").addComponent<Recorder>(&trace).recordUpdates = false;
        // The step stretches an async load to three frames: builder, step, activation.
        b.step([] {});
    });
    std::vector<std::shared_ptr<engine::LoadOperation>> ops;
    for (bool async : {GetParam().firstAsync, GetParam().secondAsync}) {
        if (async)
            ops.push_back(scenes.loadSceneAsync("game"));
        else
            scenes.loadScene("game");
    }
    // Enough for two three-frame loads run one after the other.
    for (int i = 0; i < 6; ++i) frame();
    // An operation whose copy was replaced must still report done, or anything waiting on it would
    // never go on.
    for (auto& op : ops) EXPECT_TRUE(op->isDone());
    EXPECT_EQ(names(), Names{"Board"});
    EXPECT_EQ(scenes.findAll("Board").size(), 1u) << "the copy left is awake";
    EXPECT_EQ(scenes.loadedScenes(), Names{"game"});
}

// The case names become part of the test names, so they may hold only letters and digits and must
// differ from each other.
INSTANTIATE_TEST_SUITE_P(Scenes, LoadTwice,
                         ::testing::Values(TwiceCase{"atOnceTwice", false, false},
                                           TwiceCase{"asyncTwice", true, true},
                                           TwiceCase{"asyncThenAtOnce", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenes, UnknownSceneIsAnErrorNotACrash) {
    engine::LogCapture log;
    EXPECT_FALSE(scenes.loadScene("Nowhere"));
    auto op = scenes.loadSceneAsync("Nowhere");
    // A failed operation counts as done from the start, so a loop that waits for isDone ends at
    // once.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Scene 'Nowhere' is not registered"));
    EXPECT_TRUE(scenes.loadedScenes().empty());
}

TEST_F(Scenes, ThrowingBuilderKeepsWhatItMadeAndLogs) {
    engine::LogCapture log;
    scenes.registerScene("broken", [](engine::SceneBuild& b) {
        b.create("Made");
        throw std::runtime_error("missing picture");
    });
    // True means that the load ran, not that the builder succeeded: objects made before the throw
    // are kept and woken.
    EXPECT_TRUE(scenes.loadScene("broken"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "missing picture"));
    EXPECT_NE(scenes.find("Made"), nullptr);
}

TEST_F(Scenes, LoadsAskedByBuildersOutsideAFrameRunInTheOrderAsked) {
    std::vector<std::string> built;
    auto scene = [&](const std::string& name, std::vector<std::string> asks) {
        // The name and the list are copied because they are gone by the time the builder runs;
        // built outlives all the loads, so a reference will do.
        scenes.registerScene(name, [&built, name, asks](engine::SceneBuild& b) {
            built.push_back(name);
            b.create(name);
            for (const auto& a : asks) Engine::instance().scenes().loadScene(a);
        });
    };
    scene("A", {"B", "C"});
    scene("B", {"D"});
    scene("C", {});
    scene("D", {});
    scenes.loadScene("A");
    // Requests form a queue and are not nested. A leaves B, C; B appends D, giving C, D. Nested
    // loading would have built A, B, D, C.
    EXPECT_EQ(built, (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(scenes.loadedScenes(), Names{"D"}) << "the last single load asked wins";
    EXPECT_EQ(names(), Names{"D"});
}

TEST_F(Scenes, ALoadAskedWhileAnUnloadTearsDownWaitsForIt) {
    addScene("next");
    scenes.registerScene("level", [](engine::SceneBuild& b) {
        // The hook runs while "level" is being torn down, so loading there and then would change
        // the scenes under the unload.
        b.create("Level").addComponent<Recorder>().onDisableDo = [](Recorder&) {
            Engine::instance().scenes().loadScene("next");
        };
    });
    scenes.loadScene("level");
    EXPECT_TRUE(scenes.unloadScene("level"));  // outside a frame: at once
    // The waiting load has already run when unloadScene returns; no frame is needed.
    EXPECT_EQ(scenes.loadedScenes(), Names{"next"});
    EXPECT_EQ(names(), Names{"next"});
}

// Starting the task runs it up to the first co_await, so the load is asked inside startTask and
// the task is left suspended when the frame begins.
engine::Task loadMenu() {
    Engine::instance().scenes().loadScene("menu");
    co_await engine::nextFrame();
}

// Running such a load at once would free the object whose hook or task is
// still running.
TEST_F(Scenes, ALoadAskedByAHookOrTaskOutsideAFrameWaitsForTheFrameEnd) {
    addScene("menu");
    addScene("old");
    for (bool fromTask : {false, true}) {
        SCOPED_TRACE(fromTask ? "task" : "hook");
        scenes.loadScene("old");
        GameObject& boot = GameObject::create("Boot");
        // An inactive object does not wake when a component is added, which leaves time to set
        // onAwake. Activating it then fires the hook outside any frame or load.
        boot.setActive(false);
        Recorder& r = boot.addComponent<Recorder>();
        if (!fromTask) r.onAwake = [](Recorder&) { Engine::instance().scenes().loadScene("menu"); };
        boot.setActive(true);
        if (fromTask) r.startTask(loadMenu());
        EXPECT_EQ(scenes.loadedScenes(), Names{"old"}) << "not in the middle of the hook";
        frame();
        EXPECT_EQ(scenes.loadedScenes(), Names{"menu"});
        // Boot joined "old", the active scene when it was made, so the single load removes it too.
        EXPECT_EQ(names(), Names{"menu"});
    }
}

TEST_F(Scenes, ThrowsDuringALoadAreContained) {
    engine::LogCapture log;
    addScene("after");
    auto sub = scenes.sceneLoaded.subscribe([](const std::string& name) {
        if (name == "odd") throw std::runtime_error("listener broke");
    });
    scenes.registerScene("odd", [](engine::SceneBuild& b) {
        b.create("Made");
        // Ints are thrown here because they are not std::exception, so only a catch-all handler
        // contains them. The step is queued before the builder throws and still runs, hence the
        // two separate log entries.
        b.step([] { throw 7; });
        throw 42;
    });
    EXPECT_TRUE(scenes.loadScene("odd"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Scene 'odd': builder failed"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Scene 'odd': load step failed"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "listener broke"));
    EXPECT_NE(scenes.find("Made"), nullptr);
    scenes.loadScene("after");
    // No frame has run, so this also shows that the failed load did not leave the manager
    // believing a load was still in progress.
    EXPECT_EQ(names(), Names{"after"}) << "later loads still run at once";
    GameObject::create("Runtime");
    // An object made now must join the active scene and not the scene whose builder threw.
    EXPECT_EQ(engine.world().find("Runtime")->scene(), "after") << "no build target left set";
}

TEST_F(Scenes, LoadAskedByAWakingObjectRunsAfterTheCurrentLoad) {
    addScene("second");
    scenes.registerScene("first", [](engine::SceneBuild& b) {
        auto& r = b.create("Boot").addComponent<Recorder>();
        r.onAwake = [](Recorder&) { Engine::instance().scenes().loadScene("second"); };
    });
    // Unlike an awake hook outside a load, this one fires within a load, so "second" follows as
    // soon as "first" is finished and before this call returns.
    scenes.loadScene("first");
    EXPECT_EQ(scenes.loadedScenes(), Names{"second"});
    EXPECT_EQ(names(), Names{"second"});
}

}  // namespace
