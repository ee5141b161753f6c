#pragma once
// Resumable tasks: C++20 coroutines that pause on the engine's clocks.
//
//   engine::Task blink(Ref<GameObject> o) {
//       while (o) {
//           o->setActive(!o->activeSelf());
//           co_await engine::seconds(0.5);       // game time, frozen while paused
//       }
//   }
//   startTask(blink(gameObject()));              // from a component
//
// A Task is a move-only owner of its coroutine: destroying the handle kills
// the coroutine (and every task it is awaiting) at its current suspension
// point. A Task does nothing until it is started on a runner (a component's
// startTask, or TaskScheduler::start) or awaited by another task; then it runs
// synchronously up to its first suspension. Waits resume at fixed points of
// the frame (see Engine.h):
//   nextFrame(), seconds(s), realtimeSeconds(s), until(pred)
//                        after the update pass of a later frame
//   nextFixedStep()      after the fixedUpdate pass of the next fixed step
//   endOfFrame()         after rendering, at the end of this frame
// Write tasks as functions or member functions taking their inputs by value:
// a capturing lambda coroutine reads its captures from the lambda object,
// which is usually gone by the first resume.
// Only these awaitables and other Tasks (moved in) can be awaited inside a
// Task; anything else is rejected at compile time. An exception thrown by an
// awaited Task is rethrown in the awaiting task; one that escapes the root
// reaches the runner's error handler (a component logs it and is disabled).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Time;
class TaskScheduler;

namespace detail {
struct TaskRoot;
template <class>
inline constexpr bool kAlwaysFalse = false;
}  // namespace detail

// Where a suspended task waits; filled in by the awaitables.
struct TaskWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, FixedStep, EndOfFrame, Until };
    Kind kind = Kind::None;
    double until = 0;             // target of GameTime / RealTime
    std::uint64_t frame = 0;      // frame in which the task suspended
    std::uint64_t fixedStep = 0;  // fixed steps run when it suspended
    std::function<bool()> predicate;
};

struct SecondsAwaitable {
    double seconds;
    bool realtime;
};
struct FrameAwaitable {
    TaskWait::Kind kind;
};
struct UntilAwaitable {
    std::function<bool()> predicate;
};

// Pauses for s seconds of game time (scaled; stands still at time scale 0).
inline SecondsAwaitable seconds(double s) {
    return {s, false};
}
// Pauses for s seconds of real time, whatever the time scale.
inline SecondsAwaitable realtimeSeconds(double s) {
    return {s, true};
}
// Resumes after the update pass of the next frame.
inline FrameAwaitable nextFrame() {
    return {TaskWait::Kind::NextFrame};
}
// Resumes after the next fixed step (never while the time scale is 0).
inline FrameAwaitable nextFixedStep() {
    return {TaskWait::Kind::FixedStep};
}
// Resumes at the end of the current frame, after rendering.
inline FrameAwaitable endOfFrame() {
    return {TaskWait::Kind::EndOfFrame};
}
// Goes on at once when the predicate holds, otherwise checks it once per
// frame after the update pass.
inline UntilAwaitable until(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

struct TaskAwaiter;

class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return h_ && h_.done(); }

    struct promise_type {
        std::shared_ptr<detail::TaskRoot> root;  // the runner's record of the outermost task
        std::coroutine_handle<> continuation;    // the task awaiting this one
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct WaitAwaiter {
            TaskWait wait;
            bool ready;
            bool await_ready() const { return ready; }
            void await_suspend(Handle h);
            void await_resume() const {}
        };
        WaitAwaiter await_transform(SecondsAwaitable a);
        WaitAwaiter await_transform(FrameAwaitable a);
        WaitAwaiter await_transform(UntilAwaitable a);
        TaskAwaiter await_transform(Task&& t);
        template <class T>
        T&& await_transform(T&& t) {
            static_assert(detail::kAlwaysFalse<T>,
                          "a Task can only co_await engine::seconds(), realtimeSeconds(), "
                          "nextFrame(), nextFixedStep(), endOfFrame(), until(), or another "
                          "engine::Task passed by value (co_await std::move(task))");
            return std::forward<T>(t);
        }
    };

private:
    friend class TaskScheduler;
    friend struct TaskAwaiter;
    explicit Task(Handle h) : h_(h) {}
    Handle h_;
};

// co_await of another Task: runs it at once and goes on when it has ended.
struct TaskAwaiter {
    Task child;
    bool await_ready() const { return !child.valid() || child.done(); }
    std::coroutine_handle<> await_suspend(Task::Handle parent);
    void await_resume();
};

// Lets its owner stop one started task; reads as not running once the task
// has finished or been stopped. Copyable, never owns the task.
class TaskHandle {
public:
    TaskHandle() = default;
    bool running() const;
    void stop();

private:
    friend class TaskScheduler;
    explicit TaskHandle(std::weak_ptr<detail::TaskRoot> r) : root_(std::move(r)) {}
    std::weak_ptr<detail::TaskRoot> root_;
};

// Runs started tasks and resumes them at the loop's resume points. Tasks are
// resumed in the order they were started; a pass works on a snapshot, so a
// task may start or stop tasks (itself included) while it runs. A task
// stopped while it runs is destroyed at its next suspension.
class TaskScheduler {
public:
    enum class Point { AfterUpdate, FixedStep, EndOfFrame };
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    explicit TaskScheduler(const Time& time);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task at once up to its first suspension. `owner` groups tasks
    // for stopOwner (0: no owner). An exception escaping the task goes to
    // onError (logged when empty).
    TaskHandle start(Task task, std::uint64_t owner = 0, ErrorHandler onError = {});
    void stopOwner(std::uint64_t owner);
    void stopAll();
    std::size_t runningCount() const;
    std::size_t runningCount(std::uint64_t owner) const;
    // A fresh id for stopOwner groups.
    std::uint64_t newOwnerId() { return nextOwner_++; }
    // Real seconds until the first task waiting on a clock (seconds() or
    // realtimeSeconds()) is due, at the current time scale; 0 when one is
    // due already, infinity when none waits on a clock or game time stands
    // still. Tasks waiting for frames (nextFrame, until, fixed steps) are
    // not counted: they go on with whatever frames come.
    double secondsToNextTimer() const;

    const Time& time() const { return time_; }

private:
    friend class Engine;
    friend class TaskHandle;
    // The main loop's resume points.
    void resume(Point point);
    friend struct Task::promise_type;
    void stop(const std::shared_ptr<detail::TaskRoot>& root);
    void step(const std::shared_ptr<detail::TaskRoot>& root);
    bool due(const detail::TaskRoot& root, Point point) const;
    void prune();

    const Time& time_;
    std::vector<std::shared_ptr<detail::TaskRoot>> roots_;
    std::uint64_t nextOwner_ = 1;
};

namespace detail {
struct TaskRoot {
    TaskScheduler* scheduler = nullptr;
    Task task;                     // owns the outermost coroutine
    std::coroutine_handle<> leaf;  // the innermost suspended coroutine
    TaskWait wait;
    std::uint64_t owner = 0;
    TaskScheduler::ErrorHandler onError;
    bool running = false;
    bool stopped = false;
};
}  // namespace detail

}  // namespace engine
