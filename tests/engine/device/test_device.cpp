/*
 * Covers the device layer: the hash, the facts read about the machine, the quality levels, and how
 * the main loop ends or fails to start. Quality levels and environment variables belong to the
 * whole process, so the tests that change them put a value back at the end. Log output is captured
 * where a warning or error is part of the expected result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/Platform.h"
#include "engine/device/Quality.h"
#include "engine/device/Sha256.h"
#include "engine/render/Display.h"

using namespace engine;

TEST(Sha256, KnownVectors) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(std::string(1000, 'a')).size(), 64u);  // several blocks
    // These 56 bytes no longer fit one 64-byte block with the padding, which needs 9 bytes more,
    // so the padding spills into a second block.
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(DeviceInfo, FactsAreFilledAndSane) {
    auto display = Display::createHeadless(64, 64);
    const DeviceInfo d = DeviceInfo::read(display->renderer());
    EXPECT_GT(d.systemMemoryMB, 64);
    EXPECT_GE(d.processorCount, 1);
    EXPECT_EQ(static_cast<long>(d.processorCount), sysconf(_SC_NPROCESSORS_ONLN));
    for (const std::string* s :
         {&d.processorType, &d.operatingSystem, &d.operatingSystemFamily, &d.deviceModel,
          &d.deviceName, &d.deviceType, &d.graphicsDeviceName, &d.graphicsDeviceVendor})
        EXPECT_FALSE(s->empty());
    EXPECT_EQ(d.operatingSystemFamily, "Linux");
    EXPECT_EQ(d.graphicsDeviceName, "SDL software renderer");
    EXPECT_GT(d.screenDpi, 0.0f);
    ASSERT_EQ(d.deviceUniqueIdentifier.size(), 64u);
    // Read here without a renderer, so the identifier must not depend on the graphics device.
    EXPECT_EQ(d.deviceUniqueIdentifier, DeviceInfo::read().deviceUniqueIdentifier) << "stable";
    const std::string raw = DeviceInfo::readMachineId();
    // An empty id has to be skipped: find on an empty string returns 0, not npos, and the check
    // below would fail.
    if (!raw.empty()) {
        EXPECT_EQ(d.deviceUniqueIdentifier, DeviceInfo::identifierFor(raw));
        EXPECT_EQ(d.deviceUniqueIdentifier.find(raw), std::string::npos) << "never the raw id";
        EXPECT_NE(d.deviceUniqueIdentifier, sha256Hex(raw)) << "salted";
    }
}

// There are 4 presets, so 9 is clamped to 3 and -1 to 0. Subscribers get the level after clamping,
// which is why seen holds 1, 3, 0.
TEST(Quality, LevelsSelectPresetsAndClamp) {
    ASSERT_EQ(Quality::presets().size(), 4u);
    std::vector<int> seen;
    auto sub = Quality::changed().subscribe([&](int l) { seen.push_back(l); });
    Quality::setLevel(1);
    EXPECT_EQ(Quality::level(), 1);
    EXPECT_LT(Quality::current().textureScale, Quality::presets()[3].textureScale);
    EXPECT_FLOAT_EQ(Quality::presets()[3].textureScale, 1.0f);
    LogCapture log;
    Quality::setLevel(9);
    EXPECT_EQ(Quality::level(), 3);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "does not exist"));
    Quality::setLevel(-1);
    EXPECT_EQ(Quality::level(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 0}));
    Quality::setLevel(3);
}

// The quit comes in the third afterFrame call, so run returns 3 although it may go up to 100.
TEST(Device, QuitEndsTheLoopAfterTheFrame) {
    Engine eng;
    HeadlessBackend backend;
    int frames = 0;
    auto sub = eng.hooks.afterFrame.subscribe([&] {
        if (++frames == 3) Device::quit();
    });
    EXPECT_EQ(eng.run(backend, 100), 3u);
}

// A windowed platform whose window cannot be made does not start: the engine
// runs no frame and the reason is logged, so the game can stop with status 1.
TEST(Platform, AWindowThatCannotBeMadeStopsTheStart) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // named, so SDL's invisible driver is allowed
    PlatformOptions o;
    o.window.width = 20000;  // more than SDL makes
    o.window.height = 20000;
    Platform platform(o);
    Engine eng;
    LogCapture log;
    EXPECT_EQ(eng.run(platform, 5), 0u);
    unsetenv("SDL_VIDEODRIVER");
    // The function after the stream operator runs only when the check fails; it then prints every
    // captured line.
    EXPECT_TRUE(log.contains(LogLevel::Error, "Cannot open a window")) << [&] {
        std::string all;
        for (const auto& l : log.lines()) all += l.text + "\n";
        return all;
    }();
}
