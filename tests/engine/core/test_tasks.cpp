/*
 * Runs coroutine tasks on a real engine and checks in which frame, and at which point of it, they
 * resume, how they end and what an exception does to them. The fixture holds one engine, one
 * object and one component; a test starts a task on the component, runs frames of a chosen length
 * by hand and compares counters or a trace written by the coroutine with worked-out values. Tasks
 * hold raw pointers to those locals, so no frame may run after the test body returns. The timer
 * tests at the end do without the fixture and its component.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Engine;
using engine::GameObject;
using engine::Task;

namespace {

struct Host : engine::Component {
    // Null unless a test wants the order of the hooks; then the vector must outlive every frame
    // that is run.
    std::vector<std::string>* trace = nullptr;
    std::function<void()> onUpdate;
    void update() override {
        if (trace) trace->push_back("update");
        if (onUpdate) onUpdate();
    }
    void fixedUpdate() override {
        if (trace) trace->push_back("fixedUpdate");
    }
    void lateUpdate() override {
        if (trace) trace->push_back("lateUpdate");
    }
};

// Marks *flag when the coroutine frame holding it dies.
struct Guard {
    // Shared ownership keeps the flag valid whichever goes first, the test's local or the
    // coroutine frame.
    std::shared_ptr<bool> flag;
    ~Guard() {
        if (flag) *flag = true;
    }
};

// Waits once in the chosen way, then writes the current frame number through resumedAt. Until then
// the caller's value is untouched, which is how a test sees that the task still waits. The
// pointers must outlive the task, while pred is a copy kept in the coroutine frame. inFixedStep
// may be null.
Task waitThenRecord(engine::TaskWait::Kind kind, double seconds, std::function<bool()> pred,
                    std::uint64_t* resumedAt, bool* inFixedStep) {
    using K = engine::TaskWait::Kind;
    switch (kind) {
        case K::NextFrame:
            co_await engine::nextFrame();
            break;
        case K::GameTime:
            co_await engine::seconds(seconds);
            break;
        case K::RealTime:
            co_await engine::realtimeSeconds(seconds);
            break;
        case K::FixedStep:
            co_await engine::nextFixedStep();
            break;
        case K::EndOfFrame:
            co_await engine::endOfFrame();
            break;
        case K::Until:
            co_await engine::until(std::move(pred));
            break;
        default:
            break;
    }
    *resumedAt = Engine::instance().time().frameCount();
    if (inFixedStep) *inFixedStep = Engine::instance().time().inFixedStep();
}

// Members are built in declaration order: the engine exists before create() runs, and the object
// before the component is added to it. Being a struct, it lets the lambdas of the stop cases reach
// host and object.
struct Tasks : ::testing::Test {
    Engine engine;
    GameObject& object = GameObject::create("Host");
    Host& host = object.addComponent<Host>();
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
};

// Frames of 0.1 s; each task starts before frame 1 (time 0, frame 0).
struct AwaitCase {
    const char* name;
    engine::TaskWait::Kind kind;
    double seconds;
    double timeScale;
    std::uint64_t expectedFrame;  // 0: still waiting after 6 frames
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AwaitCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture to a parameter, so each case starts on a fresh engine at time 0.
class Awaitables : public Tasks, public ::testing::WithParamInterface<AwaitCase> {};

TEST_P(Awaitables, ResumeInTheExpectedFrame) {
    const AwaitCase& c = GetParam();
    engine.time().setTimeScale(c.timeScale);
    std::uint64_t resumedAt = 0;
    int polls = 0;
    // Counts through a reference, so the copy stored in the std::function still changes this
    // polls. Only the Until case calls it.
    auto pred = [&] {
        return ++polls >= 3;
    };  // false at the co_await and in frame 1, true in frame 2
    host.startTask(waitThenRecord(c.kind, c.seconds, pred, &resumedAt, nullptr));
    frames(6);
    EXPECT_EQ(resumedAt, c.expectedFrame);
}

// Worked frames: a wait of 0.25 s is not over at 0.2 s and ends at 0.3 s, in frame 3. At half
// speed a frame adds 0.05 s of game time, so 0.25 s is reached in frame 5. At scale 0 game time
// and fixed steps stand still and the result stays 0, while the real-time wait still ends in frame
// 3.
INSTANTIATE_TEST_SUITE_P(
    Tasks, Awaitables,
    ::testing::Values(
        AwaitCase{"nextFrame", engine::TaskWait::Kind::NextFrame, 0, 1, 1},
        AwaitCase{"seconds", engine::TaskWait::Kind::GameTime, 0.25, 1, 3},
        AwaitCase{"secondsZeroWaitsAFrame", engine::TaskWait::Kind::GameTime, 0, 1, 1},
        AwaitCase{"secondsAtHalfSpeed", engine::TaskWait::Kind::GameTime, 0.25, 0.5, 5},
        AwaitCase{"secondsFrozenAtScale0", engine::TaskWait::Kind::GameTime, 0.25, 0, 0},
        AwaitCase{"realtimeSeconds", engine::TaskWait::Kind::RealTime, 0.25, 1, 3},
        AwaitCase{"realtimeSecondsAtScale0", engine::TaskWait::Kind::RealTime, 0.25, 0, 3},
        AwaitCase{"nextFixedStep", engine::TaskWait::Kind::FixedStep, 0, 1, 1},
        AwaitCase{"nextFixedStepFrozenAtScale0", engine::TaskWait::Kind::FixedStep, 0, 0, 0},
        AwaitCase{"endOfFrame", engine::TaskWait::Kind::EndOfFrame, 0, 1, 1},
        AwaitCase{"until", engine::TaskWait::Kind::Until, 0, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tasks, UntilGoesOnAtOnceWhenThePredicateAlreadyHolds) {
    // Starts at 99 because 0 is the expected answer here; a start value of 0 would pass even if
    // the task never went on.
    std::uint64_t resumedAt = 99;
    host.startTask(waitThenRecord(
        engine::TaskWait::Kind::Until, 0, [] { return true; }, &resumedAt, nullptr));
    EXPECT_EQ(resumedAt, 0u) << "resumed synchronously, before any frame";
}

// Loops until its frame is destroyed, awaiting the same awaitable again on each pass. wait and
// label are taken by value because the coroutine outlives the call that made it; references to the
// caller's temporaries would dangle.
Task traceEvery(std::vector<std::string>* trace, engine::FrameAwaitable wait, std::string label) {
    for (;;) {
        co_await wait;
        trace->push_back(label);
    }
}

TEST_F(Tasks, EachWaitResumesAtItsPointOfTheFrame) {
    std::vector<std::string> trace;
    host.trace = &trace;
    auto render = engine.hooks.render.subscribe([&] { trace.push_back("render"); });
    // The tasks are started in another order than they are expected to resume in, so the trace
    // shows the order of the frame's points and not that of the starts.
    host.startTask(traceEvery(&trace, engine::endOfFrame(), "endOfFrame"));
    host.startTask(traceEvery(&trace, engine::nextFrame(), "nextFrame"));
    host.startTask(traceEvery(&trace, engine::nextFixedStep(), "nextFixedStep"));
    frames(1, 0.02);  // exactly one fixed step
    // At each shared point the component's own hook comes first and the waiting task after it:
    // fixedUpdate before nextFixedStep, update before nextFrame. endOfFrame comes last, after the
    // render hook.
    const std::vector<std::string> expected = {"fixedUpdate", "nextFixedStep", "update",
                                               "nextFrame",   "lateUpdate",    "render",
                                               "endOfFrame"};
    EXPECT_EQ(trace, expected);
}

TEST_F(Tasks, FixedStepsFollowGameTimeAndStopAtScale0) {
    std::vector<std::string> trace;
    host.trace = &trace;
    auto count = [&] { return std::count(trace.begin(), trace.end(), "fixedUpdate"); };
    frames(3, 0.05);  // 0.15 s of game time: 7 steps of 0.02
    EXPECT_EQ(count(), 7);
    EXPECT_EQ(engine.time().fixedStepCount(), 7u);
    // Half a step, 0.01 s, is left over at this point. The ten frames at scale 0 must neither use
    // it up nor add to it, though unscaled time grows by 0.5 s.
    engine.time().setTimeScale(0);
    frames(10, 0.05);
    EXPECT_EQ(count(), 7);
    EXPECT_NEAR(engine.time().time(), 0.15, 1e-9);
    EXPECT_NEAR(engine.time().unscaledTime(), 0.65, 1e-9);
    engine.time().setTimeScale(1);
    // The leftover 0.01 s and the new 0.05 s make three steps of 0.02, taking the count from 7 to
    // 10.
    frames(1, 0.05);  // 0.20 s: 10 steps
    EXPECT_EQ(count(), 10);
}

// The value is 1 once started and grows by one per resume, so it equals 1 plus the frames lived
// through. The guard is a local of the body: it exists only after the start and dies with the
// coroutine frame.
Task countTo(int* value, std::shared_ptr<bool> died) {
    Guard g{std::move(died)};
    *value = 1;  // before the first suspension
    for (;;) {
        co_await engine::nextFrame();
        ++*value;
    }
}

TEST_F(Tasks, StartedTaskRunsAtOnceToItsFirstSuspension) {
    int value = 0;
    auto died = std::make_shared<bool>(false);
    engine::TaskHandle h = host.startTask(countTo(&value, died));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(h.running());
    frames(2);
    EXPECT_EQ(value, 3);
    h.stop();
    EXPECT_FALSE(h.running());
    // Already true before another frame runs: stop() destroys the coroutine at once.
    EXPECT_TRUE(*died) << "stopping kills the coroutine";
    frames(1);
    EXPECT_EQ(value, 3);
}

// Ways a component's tasks end: each must destroy the coroutine.
struct StopCase {
    const char* name;
    // Gets the whole fixture, so a case can act on the component or on its object.
    std::function<void(Tasks&)> stop;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskStops : public Tasks, public ::testing::WithParamInterface<StopCase> {};

// The coroutine must be gone one frame after the stop. The value is 1 from the start and 2 after
// the first frame; a 3 would mean that the task was resumed once more after the stop.
TEST_P(TaskStops, KillTheCoroutine) {
    int value = 0;
    auto died = std::make_shared<bool>(false);
    host.startTask(countTo(&value, died));
    frames(1);
    GetParam().stop(*this);
    frames(1);  // the end of this frame frees destroyed objects
    EXPECT_TRUE(*died);
    EXPECT_EQ(value, 2) << "no resume after the stop";
    EXPECT_EQ(engine.tasks().runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, TaskStops,
    ::testing::Values(StopCase{"componentDisabled", [](Tasks& t) { t.host.setEnabled(false); }},
                      StopCase{"objectDeactivated", [](Tasks& t) { t.object.setActive(false); }},
                      StopCase{"objectDestroyed", [](Tasks& t) { t.object.destroy(); }},
                      StopCase{"componentDestroyed", [](Tasks& t) { t.host.destroy(); }},
                      StopCase{"stopAllTasks", [](Tasks& t) { t.host.stopAllTasks(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the reference count instead of the flag, because the guard is never built when the body
// does not run. The call copies died into the coroutine frame, and the count falls back to 1 only
// if dropping the Task frees that frame.
TEST_F(Tasks, DroppingAnUnstartedTaskDestroysItsFrame) {
    int value = 0;
    auto died = std::make_shared<bool>(false);
    { Task t = countTo(&value, died); }
    EXPECT_EQ(value, 0) << "a task does nothing until started";
    // The guard lives in the body, so nothing ran; the parameter's shared_ptr copy is released.
    EXPECT_EQ(died.use_count(), 1);
}

TEST_F(Tasks, InactiveComponentDoesNotStartTasks) {
    engine::LogCapture log;
    int value = 0;
    host.setEnabled(false);
    auto h = host.startTask(countTo(&value, std::make_shared<bool>(false)));
    EXPECT_FALSE(h.running());
    // Not even the part before the first suspension has run; it would have set 1.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "'Host'"));
}

// Due at 0.15 s, so with frames of 0.1 s it goes on, or throws, in frame 2.
Task child(std::vector<std::string>* trace, bool fail) {
    trace->push_back("child starts");
    co_await engine::seconds(0.15);
    if (fail) throw std::runtime_error("child failed");
    trace->push_back("child ends");
}

// Awaits the child with or without a handler. With catchIt false a throw from the child leaves
// this coroutine too, so its last line is not reached and the error goes to whatever runs the
// task.
Task parent(std::vector<std::string>* trace, bool fail, bool catchIt) {
    trace->push_back("parent starts");
    if (catchIt) {
        try {
            co_await child(trace, fail);
        } catch (const std::exception& e) {
            trace->push_back(std::string("caught ") + e.what());
        }
    } else {
        co_await child(trace, fail);
    }
    trace->push_back("parent goes on at frame " +
                     std::to_string(Engine::instance().time().frameCount()));
}

TEST_F(Tasks, AwaitingATaskRunsItThenGoesOn) {
    std::vector<std::string> trace;
    host.startTask(parent(&trace, false, false));
    // Both starts are traced before any frame: awaiting a task runs it at once up to its own first
    // wait.
    EXPECT_EQ(trace, (std::vector<std::string>{"parent starts", "child starts"}));
    frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent starts", "child starts", "child ends",
                                               "parent goes on at frame 2"}));
}

TEST_F(Tasks, ChildExceptionReachesTheAwaitingTask) {
    std::vector<std::string> trace;
    host.startTask(parent(&trace, true, true));
    frames(3);
    EXPECT_EQ(trace.back(), "parent goes on at frame 2");
    // Index 2 follows the two start lines. "child ends" is missing because the throw comes before
    // it.
    EXPECT_EQ(trace[2], "caught child failed");
    EXPECT_TRUE(host.enabled());
}

TEST_F(Tasks, UncaughtExceptionIsLoggedWithTheObjectAndDisablesTheComponent) {
    engine::LogCapture log;
    std::vector<std::string> trace;
    int otherValue = 0;
    GameObject& other = GameObject::create("Other");
    // A second object with its own component, so disabling the failing one must leave this task
    // alone.
    other.addComponent<Host>().startTask(countTo(&otherValue, std::make_shared<bool>(false)));
    host.startTask(parent(&trace, true, false));
    frames(4);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "on 'Host': child failed"));
    EXPECT_FALSE(host.enabled());
    // 1 from the start plus 4 frames. The throw comes in frame 2, so two of these resumes happen
    // in later frames.
    EXPECT_EQ(otherValue, 5) << "the loop and other tasks go on";
}

Task disableOwnComponent(engine::Component* self, int* after, std::shared_ptr<bool> died) {
    Guard g{std::move(died)};
    co_await engine::nextFrame();
    // Stops the component's tasks while one of them is running this very line. Its frame is still
    // in use, so it can be destroyed only after control has left it.
    self->setEnabled(false);
    ++*after;  // still runs: the task dies at its next suspension
    co_await engine::nextFrame();
    ++*after;
}

TEST_F(Tasks, TaskThatStopsItselfDiesAtItsNextSuspension) {
    int after = 0;
    auto died = std::make_shared<bool>(false);
    host.startTask(disableOwnComponent(&host, &after, died));
    frames(3);
    // A 2 would mean that the task got past its second wait although its component was disabled.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(*died);
}

// Starts a copy of itself from inside a resume. The shared spawned counter limits this to one
// extra task, so the resumes can be counted exactly.
Task spawnEachFrame(Host* host, int* spawned, int* resumes) {
    for (;;) {
        co_await engine::nextFrame();
        ++*resumes;
        if (*spawned < 1) {
            ++*spawned;
            host->startTask(spawnEachFrame(host, spawned, resumes));
        }
    }
}

TEST_F(Tasks, TaskStartedDuringAResumePassWaitsForTheNextFrame) {
    int spawned = 0, resumes = 0;
    host.startTask(spawnEachFrame(&host, &spawned, &resumes));
    frames(1);
    EXPECT_EQ(resumes, 1) << "the new task ran to its first wait, not through it";
    frames(1);
    // One resume from frame 1 plus two in frame 2, when the first task and the spawned one both go
    // on.
    EXPECT_EQ(resumes, 3);
}

}  // namespace

// How long a loop resting while nothing changes may wait: until the first
// task on a clock is due, at the time scale; frame waits do not count.
TEST(TaskTimers, SecondsToTheNextTimerFollowTheClocksAndTheScale) {
    engine::Engine eng;
    auto& tasks = eng.tasks();
    // Neither lambda captures anything. A coroutine lambda's captures live in the closure object
    // and not in the coroutine frame, whereas the parameter is copied into the frame.
    auto wait = [](engine::SecondsAwaitable a) -> engine::Task { co_await a; };
    auto frames = []() -> engine::Task {
        for (;;) co_await engine::nextFrame();
    };
    EXPECT_EQ(tasks.secondsToNextTimer(), std::numeric_limits<double>::infinity());
    (void)tasks.start(frames());
    EXPECT_EQ(tasks.secondsToNextTimer(), std::numeric_limits<double>::infinity());
    (void)tasks.start(wait(engine::seconds(0.5)));
    EXPECT_NEAR(tasks.secondsToNextTimer(), 0.5, 1e-9);
    eng.time().setTimeScale(0.5);
    EXPECT_NEAR(tasks.secondsToNextTimer(), 1.0, 1e-9) << "game time runs at half speed";
    eng.time().setTimeScale(0);
    EXPECT_EQ(tasks.secondsToNextTimer(), std::numeric_limits<double>::infinity())
        << "game time stands still";
    (void)tasks.start(wait(engine::realtimeSeconds(0.8)));
    EXPECT_NEAR(tasks.secondsToNextTimer(), 0.8, 1e-9) << "real time goes on";
    eng.time().setTimeScale(1);
    eng.runFrame(0.2);
    // After 0.2 s the game-time wait has 0.3 s left and the real-time one 0.6 s; the smaller is
    // reported.
    EXPECT_NEAR(tasks.secondsToNextTimer(), 0.3, 1e-9);
    eng.runFrame(0.4);  // the game-time task is done
    // 0.6 s have passed, so the 0.5 s wait is over and the real-time one has 0.2 s left.
    EXPECT_NEAR(tasks.secondsToNextTimer(), 0.2, 1e-9);
    eng.runFrame(0.3);
    EXPECT_EQ(tasks.secondsToNextTimer(), std::numeric_limits<double>::infinity());
}

// A frame asked for from another thread is seen once and wakes the backend.
TEST(TaskTimers, AFrameRequestFromAnyThreadWakesTheLoopOnce) {
    // Static so that the waker lambda can use it without a capture, and atomic because the waker
    // is called on the requesting thread. A static keeps its value between runs in one process,
    // hence the reset below. The request is static state too, so a leftover one is taken before
    // the test begins.
    static std::atomic<int> wakes{0};
    wakes = 0;
    engine::Engine::setWaker([] { ++wakes; });
    (void)engine::Engine::takeFrameRequest();
    // Joined before the count is read, so the request and its wake have both happened by then.
    std::thread([] { engine::Engine::requestFrame(); }).join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(engine::Engine::takeFrameRequest());
    EXPECT_FALSE(engine::Engine::takeFrameRequest());
    // The waker is also static and would stay in place after this test. Without one, a request is
    // still recorded but wakes nothing, so the count stays at 1.
    engine::Engine::setWaker(nullptr);
    engine::Engine::requestFrame();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(engine::Engine::takeFrameRequest());
}
