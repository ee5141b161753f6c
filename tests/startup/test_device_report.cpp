/*
 * Drives the start-up device report and the memory-based quality choice through the fixture's
 * frames and clock, with a loopback HTTP server playing the statistics service. Both fixtures
 * build an object inactive, fill in its fields and then activate it, because the components act as
 * soon as they wake or are enabled. The report tests run frames until a reply or failure has been
 * handled, then compare the captured request and the log. The quality tests set the device's
 * memory size first, then read the chosen level, the log file and the status text.
 */
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/device/Platform.h"
#include "engine/input/SdlEventPump.h"
#include "engine/ui/Graphic.h"
#include "startup/AutoQualitySettings.h"
#include "startup/ServiceAddress.h"
#include "startup/SystemInspector.h"
#include "tests/startup/DiagFixture.h"
#include "tests/startup/LoopbackHttp.h"

namespace {

constexpr const char* kRegister = "/Statistiques/Register";

class DeviceReportTest : public DiagFixture {
protected:
    // An inactive object, so that the url is in place when the report starts.
    SystemInspector& inspector(const std::string& url) {
        engine::GameObject& o = engine::GameObject::create("Inspector");
        o.setActive(false);
        auto& task = o.addComponent<SystemInspector>();
        task.url = url;
        o.setActive(true);
        return task;
    }
};

TEST_F(DeviceReportTest, ReportsTheDevicesFactsInOrderAndLogsTheReply) {
    LoopbackHttp server({{kRegister, {200, "welcome"}}});
    SystemInspector& task = inspector(server.base() + kRegister);
    EXPECT_FALSE(task.isDone());
    ASSERT_TRUE(framesUntilReplied([&] { return task.prepDone; }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, kRegister);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"model", "Fairphone FP4"},
        {"type", "Handheld"},
        {"device_id", std::string(64, 'c')},
        {"GPUID", "1234"},
        {"GPUName", "Adreno (TM) 619"},
        {"GPUVendor", "Qualcomm"},
        {"GPUVID", "20803"},
        {"GPUVersion", "OpenGL ES 3.2"},
        {"GPUMem", "512"},
        {"operating_system", "Android OS 13 / API-33"},
        {"CPUCount", "8"},
        {"CPUType", "ARM64 FP ASIMD AES"},
        {"memorysize", "5724"},
        {"application", "Quillon V4"},
    };
    // The names come from the same table as the values, so one list checks both the content and
    // the order of the fields in the body.
    std::vector<std::string> names;
    for (const auto& [name, value] : expected) {
        names.push_back(name);
        EXPECT_EQ(fieldValue(requests[0].body, name), value) << name;
    }
    EXPECT_EQ(fieldNames(requests[0].body), names);
    EXPECT_EQ(task.reportForm(), expected);
    EXPECT_EQ(task.mem, "5724");
    EXPECT_EQ(task.application, "Quillon V4");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Received: welcome"));
}

TEST_F(DeviceReportTest, EveryEndOfTheRequestCountsAsDone) {
    LoopbackHttp server({{kRegister, {500, "broken"}}});
    struct Case {
        const char* name;
        std::string url;
        engine::LogLevel level;
        const char* logged;
    };
    // The four ends are a reply with an error status, a failed connection, a url with an
    // unsupported scheme and an empty url. Each must set prepDone, or the start would wait for the
    // time-out.
    const Case cases[] = {
        {"an HTTP error is a reply", server.base() + kRegister, engine::LogLevel::Info,
         "Received: broken"},
        {"a refused connection", "http://127.0.0.1:1/Statistiques/Register",
         engine::LogLevel::Error, "Error: "},
        {"an address that is not a web one", "ftp://host/x", engine::LogLevel::Error, "Error: "},
        {"no service", "", engine::LogLevel::Info, "statistics service is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same "Error: " text, so a line left from the case before would
        // satisfy the check wrongly.
        log.clear();
        SystemInspector& task = inspector(c.url);
        ASSERT_TRUE(framesUntilReplied([&] { return task.prepDone; }));
        EXPECT_TRUE(log.contains(c.level, c.logged));
        task.gameObject().destroy();
        frame();
    }
    // The first case alone addresses this server, so one request in total shows that the other
    // three never reached it.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(DeviceReportTest, AnUnansweredReportLetsTheStartGoOnAfterFifteenSeconds) {
    // The third value makes the server hold back its answer, so the request stays open and the
    // clock alone can end the wait.
    LoopbackHttp server({{kRegister, {200, "", true}}});
    // Starting at 3 s rather than 0 shows that the time-out counts from the component's own start:
    // 3 + 15 = 18.
    frame(3.0);
    SystemInspector& task = inspector(server.base() + kRegister);
    EXPECT_FLOAT_EQ(task.startTime, 3.0f);
    // Thirty steps of 0.5 s lead from 3.0 to 18.0, well below the limit of 100 frames. The steps
    // are exact in binary, so the boundary is hit without rounding.
    framesUntil([&] { return engine.time().realtimeSinceStartup() >= 18.0; }, 100, 0.5);
    EXPECT_FALSE(task.prepDone);
    EXPECT_FALSE(task.isDone()) << "exactly 15 s is not yet a time-out";
    frame(0.5);
    EXPECT_TRUE(task.isDone());
    // prepDone is still false at 18.5 s, so isDone() turned true through the elapsed 15.5 s and
    // not through a reply.
    EXPECT_FALSE(task.prepDone);
}

TEST_F(DeviceReportTest, EachEnableSendsANewReportToTheStoredHost) {
    LoopbackHttp server({{kRegister, {200, "again"}}});
    SystemInspector& task = inspector(server.base() + kRegister);
    ASSERT_TRUE(framesUntilReplied([&] { return task.prepDone; }));
    task.setEnabled(false);
    // A changed memory size shows whether the second report reads the device again or repeats the
    // values gathered for the first.
    device.systemMemoryMB = 2048;
    task.setEnabled(true);
    EXPECT_FALSE(task.prepDone) << "a new report is under way";
    ASSERT_TRUE(framesUntilReplied([&] { return task.prepDone; }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(fieldValue(requests[1].body, "memorysize"), "2048");

    // A stored host replaces the scene's address, only as a bare host name.
    task.setEnabled(false);
    // The slash and the question mark make this more than a host name. It is refused with an
    // error, and the url in use before stays, so the report still reaches the loopback server.
    settings().setString(ServiceAddress::STATISTICS_HOST_KEY, "stats.example.org/x?");
    task.setEnabled(true);
    EXPECT_EQ(task.url, server.base() + kRegister);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "statisticsHost is not a host name"));
    ASSERT_TRUE(framesUntilReplied([&] { return task.prepDone; }));
    task.setEnabled(false);
    // A bare host is accepted and gives an https url without the loopback server's port. The test
    // reads the url at once and does not wait for that request to end.
    settings().setString(ServiceAddress::STATISTICS_HOST_KEY, "127.0.0.1");
    task.setEnabled(true);
    EXPECT_EQ(task.url, "https://127.0.0.1/Statistiques/Register");
}

class QualityTest : public DiagFixture {
protected:
    engine::Ref<engine::Text> status;

    // Sets the memory size before activation, since the component reads it while waking. The
    // status text sits on a child object and is replaced by each call, so the fixture's reference
    // belongs to the latest component.
    AutoQualitySettings& wake(int memoryMB) {
        device.systemMemoryMB = memoryMB;
        engine::GameObject& o = engine::GameObject::create("Quality");
        o.setActive(false);
        auto& q = o.addComponent<AutoQualitySettings>();
        status = engine::GameObject::create("Status", &o).addComponent<engine::Text>();
        q.status = status;
        o.setActive(true);
        return q;
    }
};

TEST_F(QualityTest, TheMemorySizeChoosesTheLevel) {
    // The pairs stand on both sides of each limit: 767 and 768 part levels 1 and 2, 1023 and 1024
    // part levels 2 and 3. A size of 0 is not treated as too little memory: levelFor() gives 0,
    // yet the component sets level 1.
    const std::pair<int, int> cases[] = {
        {512, 1}, {767, 1}, {768, 2}, {1023, 2}, {1024, 3}, {16000, 3}, {0, 1},
    };
    for (const auto& [memoryMB, level] : cases) {
        SCOPED_TRACE(memoryMB);
        engine::Quality::setLevel(memoryMB == 1024 ? 2 : 0);  // so that each level is really set
        AutoQualitySettings& q = wake(memoryMB);
        EXPECT_TRUE(q.isDone());
        EXPECT_EQ(engine::Quality::level(), level);
        EXPECT_EQ(AutoQualitySettings::levelFor(memoryMB), memoryMB == 0 ? 0 : level);
        q.gameObject().destroy();
        frame();
    }
    EXPECT_FALSE(logExists()) << "nothing serious";
}

TEST_F(QualityTest, TooLittleMemoryStopsTheStartWithTheMessage) {
    // Level 2 is set beforehand so that the last check can tell "left alone" from any level the
    // component might have chosen.
    engine::Quality::setLevel(2);
    // 511 is one below the smallest size that passes. The entry is written during the wake-up,
    // before any frame has run, while the message on screen comes later.
    AutoQualitySettings& q = wake(511);
    EXPECT_EQ(logText(), "0 : Memory too small\n");
    framesUntil([&] { return engine.time().realtimeSinceStartup() >= 2.25; }, 100, 0.25);
    EXPECT_EQ(status->text(), "") << "not before 2.5 s";
    frame(0.25);  // 2.5 s
    EXPECT_EQ(status->text(), "Not enough memory !");
    // The condition never holds, so all 100 one-second frames run and show that the start stays
    // stopped for good.
    framesUntil([] { return false; }, 100, 1.0);
    EXPECT_FALSE(q.isDone());
    EXPECT_EQ(engine::Quality::level(), 2) << "no level chosen";
}

// Writes an entry and asks for "main" in the same update.
class LogsAndLeaves : public engine::CloneableComponent<LogsAndLeaves> {
protected:
    void update() override {
        // Without the flag a further update before the scene is replaced would log and ask for the
        // scene again.
        if (done_) return;
        done_ = true;
        FileLogger::getInstance().log(3, "leaving");
        scenes().loadScene("main");
    }

private:
    bool done_ = false;
};

// The logger made for an entry outlives the scene it was made in, even one
// replaced before the logger's first frame.
TEST_F(QualityTest, TheLoggerMadeForAnEntryOutlivesItsScene) {
    addScene("before");
    addScene("main");
    scenes().registerScene("start", [this](engine::SceneBuild& b) {
        engine::GameObject& boot = b.create("Boot");
        status = b.create("Status", &boot).addComponent<engine::Text>();
        boot.addComponent<AutoQualitySettings>().status = status;
    });
    // 300 MB is below the 512 that pass, so waking the component writes an entry, and that entry
    // brings the logger into being.
    device.systemMemoryMB = 300;
    scenes().loadScene("before");
    frame();
    scenes().loadScene("start");
    frame();
    frame();
    ASSERT_NE(scenes().find("Logger"), nullptr);
    EXPECT_EQ(&FileLogger::getInstance(), scenes().find("Logger")->getComponent<FileLogger>());
    scenes().loadScene("main");
    frame();
    frame();
    ASSERT_NE(scenes().find("Logger"), nullptr);
    EXPECT_EQ(logText(), "0 : Memory too small\n");

    // Made in the frame whose end replaces its scene.
    engine.world().clear();
    scenes().registerScene("leaving", [](engine::SceneBuild& b) {
        b.create("Leaving").addComponent<LogsAndLeaves>();
    });
    scenes().loadScene("leaving");
    frame();
    frame();
    frame();
    ASSERT_TRUE(scenes().isLoaded("main"));
    ASSERT_NE(scenes().find("Logger"), nullptr);
    EXPECT_TRUE(FileLogger::getInstance().isDone()) << "it started and looked at the log";
}

TEST_F(QualityTest, ThePlatformsLowMemoryWarningIsSeriousWhileTheComponentLives) {
    engine::PlatformOptions options;
    options.headless = true;
    options.headlessWidth = 64;
    options.headlessHeight = 36;
    engine::Platform platform(options);
    ASSERT_TRUE(platform.attach(engine));
    // 4096 MB passes the memory check, so the entry and the message below can come from the
    // platform's warning alone.
    AutoQualitySettings& q = wake(4096);
    ASSERT_TRUE(q.isDone());
    SDL_Event e{};
    e.type = SDL_APP_LOWMEMORY;
    // The event goes straight to the pump, so the effect is there when the call returns and no
    // frame is needed.
    platform.events().handle(e);
    EXPECT_EQ(logText(), "0 : low memory\n");
    EXPECT_EQ(status->text(), "Not enough memory !");

    q.gameObject().destroy();
    frame();
    // The same event is sent again after the component is gone. A second line would mean that the
    // handler still ran on a destroyed object.
    platform.events().handle(e);
    EXPECT_EQ(logText(), "0 : low memory\n") << "the subscription went with the component";
    // The platform is a local object while the engine belongs to the fixture, so the tie is undone
    // before the platform is destroyed.
    platform.detach(engine);
}

}  // namespace
