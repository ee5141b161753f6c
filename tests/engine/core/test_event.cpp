/*
 * Checks events and their subscriptions, and the capture of log lines. Handlers are added through
 * a Subscription that removes its handler when reset, and they run in the order they were added. A
 * dispatch works on the handlers present when it began, so changes made by a handler show up in
 * the next one. Firing and clearing are left to the owning class, which the Source helper plays
 * here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

using engine::Subscription;

namespace {
// The one class allowed to fire its event, as a widget or a board is for theirs.
template <class... Args>
struct Source {
    // Naming Source as the owner lets its own methods fire and clear the event; the tests
    // therefore go through fire() and clear().
    engine::OwnedEvent<Source, Args...> event;
    void fire(Args... args) const { event(args...); }
    void clear() { event.clear(); }
    Subscription subscribe(std::function<void(Args...)> h) { return event.subscribe(std::move(h)); }
    std::size_t subscriberCount() const { return event.subscriberCount(); }
};
}  // namespace

TEST(Event, HandlersRunInSubscriptionOrder) {
    Source<int> e;
    std::string seen;
    auto a = e.subscribe([&](int v) { seen += "a" + std::to_string(v); });
    auto b = e.subscribe([&](int v) { seen += "b" + std::to_string(v); });
    e.fire(1);
    EXPECT_EQ(seen, "a1b1");
    a.reset();
    e.fire(2);
    EXPECT_EQ(seen, "a1b1b2");
}

TEST(Event, ChangesDuringDispatchTakeEffectNextTime) {
    Source<> e;
    std::string seen;
    // Declared ahead of the handlers because the first one captures both by reference, although
    // second is assigned only after that handler was added.
    Subscription late, second;
    auto first = e.subscribe([&] {
        seen += "1";
        second.reset();  // still runs in this dispatch
        // Without this test the second dispatch would subscribe again and replace the handler
        // about to run, so the L would be missing.
        if (!late.active()) late = e.subscribe([&] { seen += "L"; });
    });
    second = e.subscribe([&] { seen += "2"; });
    e.fire();
    EXPECT_EQ(seen, "12");
    e.fire();
    EXPECT_EQ(seen, "121L");
}

TEST(Event, SubscriptionOutlivingEventIsHarmless) {
    // Lives outside the block so that the event dies first; reset() then has no event left to
    // unsubscribe from.
    Subscription s;
    {
        Source<> e;
        s = e.subscribe([] {});
        EXPECT_EQ(e.subscriberCount(), 1u);
    }
    s.reset();
    EXPECT_FALSE(s.active());
}

TEST(Log, CaptureSeesLevelsAndText) {
    engine::LogCapture cap;
    engine::Log::warning("mBoard4 is null");
    EXPECT_TRUE(cap.contains(engine::LogLevel::Warning, "mBoard4"));
    EXPECT_FALSE(cap.contains(engine::LogLevel::Error, "mBoard4"));
}

// Server and worker threads log too; a capture must neither lose their lines
// nor be called once it is gone.
TEST(Log, CaptureIsSafeWithSeveralLoggingThreads) {
    // Keeps 40000 lines off the console. The setting is global, so it is switched on again at the
    // end.
    engine::Log::setConsoleEnabled(false);
    constexpr int kLines = 20000;
    {
        engine::LogCapture cap;
        // Holds both threads back until both exist, so that their lines and the short-lived
        // captures overlap.
        std::atomic<bool> go{false};
        auto logger = [&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) engine::Log::info("worker line");
        };
        std::thread a(logger), b(logger);
        go = true;
        // Captures coming and going while lines arrive.
        for (int i = 0; i < 200; ++i) auto brief = std::make_unique<engine::LogCapture>();
        a.join();
        b.join();
        // The short-lived captures must not take lines away from this one: 2 threads of 20000
        // lines give 40000.
        EXPECT_EQ(cap.lines().size(), 2u * kLines);
    }
    engine::Log::setConsoleEnabled(true);
}

TEST(Event, HandlerMayDropItsOwnSubscriptionAndFireTheEventAgain) {
    Source<int> e;
    std::string seen;
    Subscription self;
    self = e.subscribe([&](int depth) {
        seen += "s" + std::to_string(depth);
        // The nested call writes s1, drops the subscription and goes on to o1; only then does the
        // outer call finish with o0. The later fire(5) finds just the other handler.
        if (depth == 0) e.fire(1);  // nested dispatch sees the same handlers
        self.reset();               // dropping itself while running is safe
    });
    auto other = e.subscribe([&](int depth) { seen += "o" + std::to_string(depth); });
    e.fire(0);
    EXPECT_EQ(seen, "s0s1o1o0");
    e.fire(5);
    EXPECT_EQ(seen, "s0s1o1o0o5");
}

TEST(Event, MovedSubscriptionsKeepExactlyOneOwner) {
    Source<> e;
    int calls = 0;
    Subscription a = e.subscribe([&] { ++calls; });
    Subscription b = std::move(a);
    EXPECT_FALSE(a.active());
    a.reset();  // the moved-from handle no longer unsubscribes anything
    e.fire();
    EXPECT_EQ(calls, 1);
    Subscription c = e.subscribe([&] { calls += 10; });
    // The handler adding 1 goes and the one adding 10 remains, so the next fire takes calls from 1
    // to 11.
    b = std::move(c);  // assigning over b drops b's old handler
    e.fire();
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(e.subscriberCount(), 1u);
    b.release();
    EXPECT_EQ(e.subscriberCount(), 1u) << "a released handler stays for the event's life";
}

TEST(Event, ACopyStartsWithNoHandlers) {
    Source<int> e;
    int seen = 0;
    auto s = e.subscribe([&](int v) { seen += v; });
    Source<int> copy = e;
    EXPECT_EQ(copy.subscriberCount(), 0u);
    copy.fire(5);
    EXPECT_EQ(seen, 0);
    e.fire(1);
    EXPECT_EQ(seen, 1);
}

TEST(SubscriptionSet, DropsEverySubscriptionAndCopiesStartEmpty) {
    Source<> e;
    engine::SubscriptionSet set;
    int seen = 0;
    set.add(e.subscribe([&] { ++seen; }));
    set.add(e.subscribe([&] { ++seen; }));
    // Copying the handles as well would give each handler two owners; the copy therefore starts at
    // size 0 and the original keeps both.
    engine::SubscriptionSet copy = set;
    EXPECT_EQ(copy.size(), 0u);
    e.fire();
    EXPECT_EQ(seen, 2);
    set.clear();
    e.fire();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(e.subscriberCount(), 0u);
}

TEST(Event, OwnerClearDropsEveryHandlerAndSubscribersSeeAPlainEvent) {
    Source<int> owner;
    // Subscribers need only the plain event type, which cannot be fired.
    engine::Event<int>& seenFromOutside = owner.event;
    int seen = 0;
    auto a = seenFromOutside.subscribe([&](int v) { seen += v; });
    auto b = seenFromOutside.subscribe([&](int v) { seen += 10 * v; });
    owner.fire(1);
    EXPECT_EQ(seen, 11);
    owner.clear();
    EXPECT_TRUE(seenFromOutside.empty());
    owner.fire(1);
    EXPECT_EQ(seen, 11);
    // The handler is already gone, so this must neither fail nor disturb the event, which then
    // takes a new handler: 11 + 100 = 111.
    a.reset();  // unsubscribing a cleared handler is harmless
    auto c = seenFromOutside.subscribe([&](int v) { seen += 100 * v; });
    owner.fire(1);
    EXPECT_EQ(seen, 111);
    EXPECT_EQ(owner.subscriberCount(), 1u);
}
