/*
 * Gathers device facts and lays them out as ordered pairs of field name and text for two forms.
 * RegistrationDevice::read() collects the values and keeps the struct's defaults where it finds no
 * renderer. registrationForm() does no lookups of its own, so it formats a hand-filled device just
 * as well. A fact that could not be found still gets its field, with a value such as "0",
 * "Unknown" or "None".
 */
#include "startup/RegistrationForms.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "engine/device/Platform.h"

namespace {

const char* yesNo(bool b) {
    return b ? "True" : "False";
}

// Shortest text that reads back as the same float ("20", "11.25").
std::string decimal(float value) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string's length comes from end. The buffer has
    // room for the shortest form of any float; "0" covers the error result alone.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Tries /proc/cpuinfo, then sysfs, and returns whole megahertz. A file that cannot be opened just
// yields no line or number, so a system without these paths ends at 0.
int processorFrequency() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // The first "cpu MHz" line speaks for the whole machine: the loop is left there, with a
        // value or without.
        if (line.rfind("cpu MHz", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) break;
        try {
            // stod skips the blank after the colon, so " 2399.998" becomes 2400. Text that is not
            // a number throws, which leads on to the sysfs file.
            return static_cast<int>(std::lround(std::stod(line.substr(colon + 1))));
        } catch (...) {
            break;
        }
    }
    // Processors that do not list a clock in cpuinfo (most ARM ones) give
    // their highest frequency in kHz here.
    std::ifstream maxFreq("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long kHz = 0;
    // The division drops the remainder: 1800500 kHz gives 1800.
    if (maxFreq >> kHz && kHz > 0) return static_cast<int>(kHz / 1000);
    return 0;
}

}  // namespace

RegistrationDevice RegistrationDevice::read() {
    RegistrationDevice d;
    engine::Platform* platform = engine::Platform::current();
    SDL_Renderer* renderer = platform ? platform->display().renderer() : nullptr;
    d.info = platform ? platform->deviceInfo() : engine::DeviceInfo::read(nullptr);
    SDL_RendererInfo r{};
    if (renderer && SDL_GetRendererInfo(renderer, &r) == 0) {
        if (r.name) d.graphicsDeviceType = r.name;
        // The smaller side counts, so that a square texture of this size fits: limits of 16384 by
        // 8192 give 8192.
        d.maxTextureSize = std::min(r.max_texture_width, r.max_texture_height);
        d.npotSupport = "Full";  // every SDL renderer takes textures of any size
        d.supportedRenderTargetCount = (r.flags & SDL_RENDERER_TARGETTEXTURE) ? 1 : 0;
    }
    d.processorFrequencyMHz = processorFrequency();
    return d;
}

std::string registrationOsFamily(const std::string& family) {
    if (family == "Linux" || family == "Windows" || family == "MacOSX") return family;
    return "Other";
}

engine::FormFields registrationForm(const RegistrationDevice& device) {
    const engine::DeviceInfo& d = device.info;
    const float dpi = d.screenDpi;
    // Pixels over dots per inch give inches: 1920 by 1080 at 96 dpi becomes "20x11.25". A dpi of 0
    // must not reach the division, which would put infinity in the form.
    const std::string physical = dpi > 0 ? decimal(static_cast<float>(d.screenWidth) / dpi) + "x" +
                                               decimal(static_cast<float>(d.screenHeight) / dpi)
                                         : std::string("0x0");
    return {
        {"deviceModel", d.deviceModel},
        {"deviceName", d.deviceName},
        {"deviceType", d.deviceType},
        {"deviceUniqueIdentifier", d.deviceUniqueIdentifier},
        {"graphicsDeviceID", std::to_string(d.graphicsDeviceId)},
        {"graphicsDeviceName", d.graphicsDeviceName},
        {"graphicsDeviceType", device.graphicsDeviceType},
        {"graphicsDeviceVendor", d.graphicsDeviceVendor},
        {"graphicsDeviceVendorID", std::to_string(d.graphicsDeviceVendorId)},
        {"graphicsDeviceVersion", d.graphicsDeviceVersion},
        {"graphicsMultiThreaded", yesNo(device.graphicsMultiThreaded)},
        {"graphicsShaderLevel", std::to_string(device.graphicsShaderLevel)},
        {"graphicsUVStartsAtTop", yesNo(device.graphicsUVStartsAtTop)},
        {"maxTextureSize", std::to_string(device.maxTextureSize)},
        {"npotSupport", device.npotSupport},
        {"operatingSystem", d.operatingSystem},
        {"operatingSystemFamily", registrationOsFamily(d.operatingSystemFamily)},
        {"supportedRenderTargetCount", std::to_string(device.supportedRenderTargetCount)},
        {"processorType", d.processorType},
        {"processorCount", std::to_string(d.processorCount)},
        {"processorFrequency", std::to_string(device.processorFrequencyMHz)},
        {"graphicsMemorySize", std::to_string(d.graphicsMemoryMB)},
        {"systemMemorySize", std::to_string(d.systemMemoryMB)},
        {"screenPixelSize", std::to_string(d.screenWidth) + "x" + std::to_string(d.screenHeight)},
        {"screenPhysicalSize", physical},
    };
}

// Uses the same identifier field as registrationForm(), so the two forms can name the same device.
engine::FormFields sessionForm(const std::string& deviceUniqueIdentifier) {
    return {{"deviceUniqueIdentifier", deviceUniqueIdentifier}, {"appID", "1"}};
}
