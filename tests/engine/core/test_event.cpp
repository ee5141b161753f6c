#include <gtest/gtest.h>

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

using engine::Event;
using engine::Subscription;

TEST(Event, HandlersRunInSubscriptionOrder) {
    Event<int> e;
    std::string seen;
    auto a = e.subscribe([&](int v) { seen += "a" + std::to_string(v); });
    auto b = e.subscribe([&](int v) { seen += "b" + std::to_string(v); });
    e(1);
    EXPECT_EQ(seen, "a1b1");
    a.reset();
    e(2);
    EXPECT_EQ(seen, "a1b1b2");
}

TEST(Event, ChangesDuringDispatchTakeEffectNextTime) {
    Event<> e;
    std::string seen;
    Subscription late, second;
    auto first = e.subscribe([&] {
        seen += "1";
        second.reset();  // still runs in this dispatch
        if (!late.active()) late = e.subscribe([&] { seen += "L"; });
    });
    second = e.subscribe([&] { seen += "2"; });
    e();
    EXPECT_EQ(seen, "12");
    e();
    EXPECT_EQ(seen, "121L");
}

TEST(Event, SubscriptionOutlivingEventIsHarmless) {
    Subscription s;
    {
        Event<> e;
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
