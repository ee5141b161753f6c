#pragma once
// The engine fixture with what the diagnostics touch: a private data folder
// (the log file), device facts played by a stub, the web client advanced
// once per frame as the platform does, and the quality level put back.
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/device/Quality.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/StorageFolders.h"
#include "startup/DeviceFacts.h"
#include "startup/FileLogger.h"
#include "tests/startup/EngineFixture.h"

class DiagFixture : public EngineFixture {
protected:
    std::filesystem::path dataDir = file.string() + ".data";
    engine::DeviceInfo device = stubDevice();
    engine::Subscription pump =
        engine.hooks.afterFrame.subscribe([] { engine::HttpClient::shared().update(); });

    DiagFixture() {
        engine::StorageFolders::setDataDir(dataDir);
        DeviceFacts::setSource([this] { return device; });
    }
    ~DiagFixture() override {
        // A request left running would end in a later test's frames.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine::HttpClient::shared().pending() > 0 &&
               std::chrono::steady_clock::now() < giveUp) {
            engine::HttpClient::shared().update();
            ::poll(nullptr, 0, 1);
        }
        engine.world().clear();
        DeviceFacts::setSource({});
        engine::StorageFolders::setDataDir({});
        engine::Quality::setLevel(3);
        std::filesystem::remove_all(dataDir);
    }

    static engine::DeviceInfo stubDevice() {
        engine::DeviceInfo d;
        d.deviceModel = "Fairphone FP4";
        d.deviceType = "Handheld";
        d.deviceUniqueIdentifier = std::string(64, 'c');
        d.graphicsDeviceId = 1234;
        d.graphicsDeviceName = "Adreno (TM) 619";
        d.graphicsDeviceVendor = "Qualcomm";
        d.graphicsDeviceVendorId = 20803;
        d.graphicsDeviceVersion = "OpenGL ES 3.2";
        d.graphicsMemoryMB = 512;
        d.operatingSystem = "Android OS 13 / API-33";
        d.processorCount = 8;
        d.processorType = "ARM64 FP ASIMD AES";
        d.systemMemoryMB = 5724;
        return d;
    }

    std::filesystem::path logPath() const { return dataDir / FileLogger::LOGFILE; }
    bool logExists() const { return std::filesystem::exists(logPath()); }
    std::string logText() const {
        std::ifstream in(logPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeLog(const std::string& text) {
        std::filesystem::create_directories(dataDir);
        std::ofstream(logPath(), std::ios::binary) << text;
    }

    // Runs frames until done() holds; the replies come from the server's
    // thread, so this waits on the wall clock too, at most 20 s.
    bool framesUntilReplied(const std::function<bool()>& done, double realDelta = 1.0 / 60.0) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            frame(realDelta);
            ::poll(nullptr, 0, 1);
        }
        return done();
    }

    // The names of a form body's fields, in order.
    static std::vector<std::string> fieldNames(const std::string& body) {
        std::vector<std::string> names;
        for (std::size_t at = 0; at <= body.size();) {
            const std::size_t amp = std::min(body.find('&', at), body.size());
            const std::string pair = body.substr(at, amp - at);
            names.push_back(pair.substr(0, pair.find('=')));
            at = amp + 1;
        }
        return names;
    }
    // A field's value, decoded.
    static std::string fieldValue(const std::string& body, const std::string& name) {
        for (std::size_t at = 0; at <= body.size();) {
            const std::size_t amp = std::min(body.find('&', at), body.size());
            const std::string pair = body.substr(at, amp - at);
            if (pair.substr(0, pair.find('=')) == name) return decode(pair.substr(name.size() + 1));
            at = amp + 1;
        }
        return "<missing>";
    }
    static std::string decode(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out += ' ';
            } else if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    }
};
