/*
 * Checks the start-up steps on three levels: preparation tasks driven frame by frame on the
 * fixture's clock, the form fields built for registration, and the text of a percentage. The task
 * tests attach a component to a fresh object, start it either through a frame or by calling
 * StartTask, then step the clock and compare elapsed time with the expected hold. The form and
 * percentage tests need no fixture and compare plain return values, except one that reads the real
 * device.
 */
#include <string>

#include "startup/Percent.h"
#include "startup/PreparationTask.h"
#include "startup/RegistrationForms.h"
#include "startup/WebRegister.h"
#include "tests/startup/EngineFixture.h"

namespace {

using PreparationTest = EngineFixture;

TEST_F(PreparationTest, WebRegisterHoldsTwoSecondsUnregisteredAndOneRegistered) {
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        // Both branches set the stored state explicitly, so neither pass depends on what an
        // earlier one left in the settings.
        if (registered)
            settings().setInt(WebRegister::REGISTERED_KEY, 1);
        else
            settings().deleteKey(WebRegister::REGISTERED_KEY);
        auto& task = engine::GameObject::create("Register").addComponent<WebRegister>();
        task.registrationDone = true;  // start() must clear it
        frame(0.25);                   // start() runs
        EXPECT_FALSE(task.isDone());
        // Taken after the frame that ran start(), so that frame's 0.25 s is not part of the
        // measured hold.
        const double started = engine.time().time();
        framesUntil([&] { return task.isDone(); }, 100, 0.25);
        // Exact comparison works because 0.25 has an exact binary form: 8 frames add up to 2.0 and
        // 4 frames to 1.0 without rounding error.
        EXPECT_DOUBLE_EQ(engine.time().time() - started, registered ? 1.0 : 2.0);
        task.gameObject().destroy();
        frame();
    }
}

TEST_F(PreparationTest, WebRegistersComputeTaskOnlySaysItIsNotUsed) {
    auto& task = engine::GameObject::create("Register").addComponent<WebRegister>();
    task.StartTask();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "computeTask is not implemented"));
    // Zero running tasks right after StartTask, with no frame between, means the call leaves
    // nothing pending.
    EXPECT_EQ(task.runningTaskCount(), 0u);
}

// A task that never ends by itself and counts as done once it timed out.
class Hanging : public engine::CloneableComponent<Hanging, PreparationTask> {
public:
    int runs = 0;
    // Hands out a new coroutine on each call, so every StartTask that reaches it adds one to runs.
    engine::Task computeTask() override { return hang(); }
    bool isDone() const override { return isTimeout(); }

private:
    engine::Task hang() {
        ++runs;
        // The condition is constantly false, so the coroutine stays suspended here and the
        // time-out is the one way isDone() can become true.
        co_await engine::until([] { return false; });
    }
};

TEST_F(PreparationTest, TheTimeOutCountsRealTimeFromStartTaskAndIsStrict) {
    engine.time().setTimeScale(0);  // a paused game does not hold it back
    frame(4.0);
    auto& task = engine::GameObject::create("Hanging").addComponent<Hanging>();
    task.StartTask();
    // No frame has passed since StartTask, so the body must already have run up to its first
    // co_await.
    EXPECT_EQ(task.runs, 1);
    EXPECT_FLOAT_EQ(task.startTime, 4.0f);
    EXPECT_EQ(task.runningTaskCount(), 1u);
    // Steps of 0.5 s from 4.0 land exactly on 19.0, which is 15 s after the start and so right on
    // the limit.
    framesUntil([&] { return engine.time().unscaledTime() >= 19.0; }, 100, 0.5);
    EXPECT_FALSE(task.isTimeout()) << "exactly timeOut seconds is not yet a time-out";
    // Now 15.5 s have elapsed, the first step beyond the limit.
    frame(0.5);
    EXPECT_TRUE(task.isTimeout());
    EXPECT_TRUE(task.isDone());

    task.timeOut = 30;
    task.StartTask();  // a new start stamps a new time
    EXPECT_FLOAT_EQ(task.startTime, 19.5f);
    // The elapsed time is counted from the new stamp, so it is back to 0 although the first run
    // had timed out.
    EXPECT_FALSE(task.isTimeout());
    EXPECT_EQ(task.runs, 2);
}

TEST(RegistrationForm, ReportsEveryFactInOrderAndForm) {
    RegistrationDevice d;
    d.info.deviceModel = "LENOVO 20XW";
    d.info.deviceName = "desk";
    d.info.deviceType = "Desktop";
    d.info.deviceUniqueIdentifier = "ab12";
    d.info.graphicsDeviceId = 4;
    d.info.graphicsDeviceName = "Mesa Intel(R) UHD";
    d.info.graphicsDeviceVendor = "Intel";
    d.info.graphicsDeviceVendorId = 32902;
    d.info.graphicsDeviceVersion = "4.6 (Core Profile) Mesa 22.3.6";
    d.info.operatingSystem = "Debian GNU/Linux 12 (bookworm) 6.1.0 x86_64";
    d.info.operatingSystemFamily = "Linux";
    d.info.processorType = "Intel(R) Core(TM) i5";
    d.info.processorCount = 8;
    d.info.graphicsMemoryMB = 0;
    d.info.systemMemoryMB = 15792;
    d.info.screenWidth = 1920;
    d.info.screenHeight = 1080;
    d.info.screenDpi = 96;
    d.graphicsDeviceType = "opengl";
    d.graphicsMultiThreaded = false;
    d.graphicsShaderLevel = 0;
    d.graphicsUVStartsAtTop = true;
    d.maxTextureSize = 16384;
    d.npotSupport = "Full";
    d.supportedRenderTargetCount = 1;
    d.processorFrequencyMHz = 2400;
    // The parentheses around the expected list are required: the preprocessor does not treat
    // braces as grouping and would split the macro arguments at the commas. Order counts as well
    // as content. Booleans are sent as "True" and "False", and the physical size is pixels over
    // dpi: 1920 / 96 = 20 and 1080 / 96 = 11.25.
    EXPECT_EQ(
        registrationForm(d),
        (engine::FormFields{{"deviceModel", "LENOVO 20XW"},
                            {"deviceName", "desk"},
                            {"deviceType", "Desktop"},
                            {"deviceUniqueIdentifier", "ab12"},
                            {"graphicsDeviceID", "4"},
                            {"graphicsDeviceName", "Mesa Intel(R) UHD"},
                            {"graphicsDeviceType", "opengl"},
                            {"graphicsDeviceVendor", "Intel"},
                            {"graphicsDeviceVendorID", "32902"},
                            {"graphicsDeviceVersion", "4.6 (Core Profile) Mesa 22.3.6"},
                            {"graphicsMultiThreaded", "False"},
                            {"graphicsShaderLevel", "0"},
                            {"graphicsUVStartsAtTop", "True"},
                            {"maxTextureSize", "16384"},
                            {"npotSupport", "Full"},
                            {"operatingSystem", "Debian GNU/Linux 12 (bookworm) 6.1.0 x86_64"},
                            {"operatingSystemFamily", "Linux"},
                            {"supportedRenderTargetCount", "1"},
                            {"processorType", "Intel(R) Core(TM) i5"},
                            {"processorCount", "8"},
                            {"processorFrequency", "2400"},
                            {"graphicsMemorySize", "0"},
                            {"systemMemorySize", "15792"},
                            {"screenPixelSize", "1920x1080"},
                            {"screenPhysicalSize", "20x11.25"}}));

    d.info.screenDpi = 0;  // never divided by
    // back() is screenPhysicalSize, so that field must stay last in the form for this check to
    // hold.
    EXPECT_EQ(registrationForm(d).back().second, "0x0");
    EXPECT_EQ(sessionForm("ab12"),
              (engine::FormFields{{"deviceUniqueIdentifier", "ab12"}, {"appID", "1"}}));
}

// The match is exact and case-sensitive: "linux" falls to "Other", as do the empty string and
// families outside the three named ones.
TEST(RegistrationForm, TheServiceKnowsFourSystemFamilies) {
    const std::pair<const char*, const char*> cases[] = {
        {"Linux", "Linux"}, {"Windows", "Windows"}, {"MacOSX", "MacOSX"}, {"Android", "Other"},
        {"iOS", "Other"},   {"Unknown", "Other"},   {"linux", "Other"},   {"", "Other"},
    };
    for (const auto& [family, sent] : cases)
        EXPECT_EQ(registrationOsFamily(family), sent) << family;
}

TEST(RegistrationForm, TheDeviceReadWithoutAWindowIsComplete) {
    const engine::FormFields form = registrationForm(RegistrationDevice::read());
    // Stops the test on a wrong count, since the fixed indices below would otherwise read the
    // wrong field or run past the end.
    ASSERT_EQ(form.size(), 25u);
    for (const auto& [name, value] : form) EXPECT_FALSE(value.empty()) << name;
    // Index 6 is graphicsDeviceType and index 14 is npotSupport, counted from 0 in the form's
    // order; inserting a field earlier shifts both.
    EXPECT_EQ(form[6].second, "Unknown") << "no renderer, no graphics interface";
    EXPECT_EQ(form[14].second, "None");
}

// 0.125 is an exact tie at 12.5 and must give 13, where rounding halves to even would give 12.
// 0.994 and 0.004 fall below the half and round down.
TEST(Percent, WholePercentRoundsHalvesUp) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"},    {0.25f, "25%"}, {0.5f, "50%"},  {0.125f, "13%"},
        {0.994f, "99%"}, {0.9f, "90%"},  {0.004f, "0%"}, {1.0f, "100%"},
    };
    for (const auto& [fraction, text] : cases) EXPECT_EQ(wholePercent(fraction), text) << fraction;
}

}  // namespace
