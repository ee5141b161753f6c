/*
 * Runs coroutine tasks and decides at which point of a frame a waiting one goes on. start() puts a
 * task in a shared TaskRoot and steps it; a clock or frame wait stores its condition and the
 * innermost coroutine in that root, and resume() later tests the condition with due() and steps
 * the root again. An awaited child shares its parent's root, so a whole chain runs and stops as
 * one task. The root's stopped and running flags decide when its coroutine may be destroyed.
 */
#include "engine/core/Task.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
constexpr double kSlack = 1e-9;
}  // namespace

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
}

Task::~Task() {
    if (h_) h_.destroy();
}

// Ending a child jumps straight into the parent that awaits it; the outermost task has no
// continuation, so control returns to step().
std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto c = h.promise().continuation) return c;
    return std::noop_coroutine();
}

Task::promise_type::WaitAwaiter Task::promise_type::await_transform(SecondsAwaitable a) {
    TaskWait w;
    w.kind = a.realtime ? TaskWait::Kind::RealTime : TaskWait::Kind::GameTime;
    w.until = a.seconds;  // made absolute in await_suspend
    return {std::move(w), false};
}

Task::promise_type::WaitAwaiter Task::promise_type::await_transform(FrameAwaitable a) {
    TaskWait w;
    w.kind = a.kind;
    return {std::move(w), false};
}

Task::promise_type::WaitAwaiter Task::promise_type::await_transform(UntilAwaitable a) {
    TaskWait w;
    w.kind = TaskWait::Kind::Until;
    // An empty predicate counts as ready, so due() never gets to call one.
    const bool ready = !a.predicate || a.predicate();
    w.predicate = std::move(a.predicate);
    return {std::move(w), ready};
}

TaskAwaiter Task::promise_type::await_transform(Task&& t) {
    return TaskAwaiter{std::move(t)};
}

// Turns a relative wait into a fixed target: seconds(0.5) asked at game time 2.0 gives until =
// 2.5.
void Task::promise_type::WaitAwaiter::await_suspend(Handle h) {
    auto& root = h.promise().root;
    assert(root && "a Task must run on a TaskScheduler");
    const Time& time = root->scheduler->time();
    wait.frame = time.frameCount();
    wait.fixedStep = time.fixedStepCount();
    if (wait.kind == TaskWait::Kind::GameTime) wait.until += time.time();
    if (wait.kind == TaskWait::Kind::RealTime) wait.until += time.unscaledTime();
    root->wait = std::move(wait);
    root->leaf = h;
}

std::coroutine_handle<> TaskAwaiter::await_suspend(Task::Handle parent) {
    auto& p = child.h_.promise();
    p.root = parent.promise().root;
    p.continuation = parent;
    return child.h_;
}

// The child's frame holds the error and lives until this awaiter is gone. An empty Task has no
// promise to read, hence the valid() test.
void TaskAwaiter::await_resume() {
    if (child.valid() && child.h_.promise().error) std::rethrow_exception(child.h_.promise().error);
}

bool TaskHandle::running() const {
    auto r = root_.lock();
    return r && !r->stopped;
}

void TaskHandle::stop() {
    if (auto r = root_.lock(); r && !r->stopped) r->scheduler->stop(r);
}

TaskScheduler::TaskScheduler(const Time& time) : time_(time) {}

TaskScheduler::~TaskScheduler() {
    stopAll();
}

TaskHandle TaskScheduler::start(Task task, std::uint64_t owner, ErrorHandler onError) {
    if (!task.valid() || task.done() || task.h_.promise().root) {
        Log::error("TaskScheduler: a task can be started once, and only before it has run");
        return {};
    }
    auto root = std::make_shared<detail::TaskRoot>();
    root->scheduler = this;
    root->owner = owner;
    root->onError = std::move(onError);
    root->leaf = task.h_;
    // Root and promise now hold each other, a cycle that ends only when root->task is reset. It
    // must be set before step(), as the first wait reads it.
    task.h_.promise().root = root;
    root->task = std::move(task);
    roots_.push_back(root);
    step(root);
    return TaskHandle(root);
}

void TaskScheduler::step(const std::shared_ptr<detail::TaskRoot>& root) {
    if (root->stopped) return;
    root->wait = TaskWait{};
    root->running = true;
    root->leaf.resume();
    root->running = false;
    if (root->task.done()) {
        // Copied out first, because resetting the task frees the promise that holds it.
        std::exception_ptr error = root->task.h_.promise().error;
        root->stopped = true;
        root->task = Task{};
        if (error) {
            if (root->onError)
                root->onError(error);
            else
                Log::error("Exception in a task: " + describeException(error));
        }
    } else if (root->stopped) {
        root->task = Task{};  // stopped while it ran: dies at this suspension
    }
}

void TaskScheduler::stop(const std::shared_ptr<detail::TaskRoot>& root) {
    if (root->stopped) return;
    root->stopped = true;
    // A running coroutine can't be destroyed under its own feet; step() does it once control is
    // back.
    if (!root->running) root->task = Task{};
}

void TaskScheduler::stopOwner(std::uint64_t owner) {
    auto snapshot = roots_;
    for (auto& r : snapshot)
        if (r->owner == owner) stop(r);
    prune();
}

void TaskScheduler::stopAll() {
    auto snapshot = roots_;
    for (auto& r : snapshot) stop(r);
    prune();
}

std::size_t TaskScheduler::runningCount() const {
    return std::count_if(roots_.begin(), roots_.end(), [](auto& r) { return !r->stopped; });
}

std::size_t TaskScheduler::runningCount(std::uint64_t owner) const {
    return std::count_if(roots_.begin(), roots_.end(),
                         [owner](auto& r) { return !r->stopped && r->owner == owner; });
}

double TaskScheduler::secondsToNextTimer() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& r : roots_) {
        if (r->stopped) continue;
        const TaskWait& w = r->wait;
        // Game time is converted to real seconds: 0.5 s left at time scale 0.5 is 1 s. At scale 0
        // the timer is skipped, which also avoids dividing by zero.
        if (w.kind == TaskWait::Kind::RealTime)
            next = std::min(next, w.until - time_.unscaledTime());
        else if (w.kind == TaskWait::Kind::GameTime && time_.timeScale() > 0)
            next = std::min(next, (w.until - time_.time()) / time_.timeScale());
    }
    return std::max(0.0, next);
}

bool TaskScheduler::due(const detail::TaskRoot& r, Point point) const {
    using K = TaskWait::Kind;
    const TaskWait& w = r.wait;
    switch (point) {
        case Point::FixedStep:
            // A wait begun inside step 11 records 11, so it resumes after step 12.
            return w.kind == K::FixedStep && time_.fixedStepCount() > w.fixedStep;
        case Point::EndOfFrame:
            return w.kind == K::EndOfFrame;
        case Point::AfterUpdate:
            // Holds every wait below to a later frame, so even seconds(0) skips the rest of this
            // one.
            if (time_.frameCount() <= w.frame) return false;
            switch (w.kind) {
                case K::NextFrame:
                    return true;
                case K::GameTime:
                    return time_.time() + kSlack >= w.until;
                case K::RealTime:
                    return time_.unscaledTime() + kSlack >= w.until;
                case K::Until:
                    return w.predicate();
                default:
                    return false;
            }
    }
    return false;
}

void TaskScheduler::resume(Point point) {
    // Tasks started during the pass are not in the copy, and each root is stepped at most once, so
    // a loop on endOfFrame() runs once per frame.
    auto snapshot = roots_;
    for (auto& r : snapshot) {
        if (r->stopped || r->running) continue;
        bool ready = false;
        try {
            ready = due(*r, point);
        } catch (...) {
            // A throwing until() predicate fails its task like a throw inside it.
            auto error = std::current_exception();
            stop(r);
            if (r->onError)
                r->onError(error);
            else
                Log::error("Exception in a task's wait condition: " + describeException(error));
            continue;
        }
        if (ready) step(r);
    }
    prune();
}

void TaskScheduler::prune() {
    // A stopped root that is still running stays listed until a later prune.
    std::erase_if(roots_, [](auto& r) { return r->stopped && !r->running; });
}

}  // namespace engine
