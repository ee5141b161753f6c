/*
 * Collects facts about the machine into one DeviceInfo, from SDL, POSIX calls and Linux text
 * files. The file helpers return an empty string when a source is missing, and read() turns that
 * into "Unknown" or a fallback, so a partly readable system still gives a filled result. Order
 * matters in one place: the host name must be settled before the identifier, which may be derived
 * from it.
 */
#include "engine/device/DeviceInfo.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/device/Sha256.h"

namespace engine {
namespace {

std::string trim(std::string s) {
    // Takes unsigned char because std::isspace is undefined for negative char values, which UTF-8
    // bytes can be.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse search points just past the last non-space: "ab " is cut at index 2. A
    // string of spaces is already empty here, and this erases nothing.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return trim(line);
}

// "key: value" or key=value lines.
std::string findValue(const char* path, const std::string& key, char sep) {
    // A file that cannot be opened makes the first getline fail, so the result is empty.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first separator only, so a value may contain more of them: A=b=c gives
        // "b=c". The first line with the key wins.
        const auto pos = line.find(sep);
        if (pos == std::string::npos) continue;
        if (trim(line.substr(0, pos)) != key) continue;
        std::string v = trim(line.substr(pos + 1));
        // The length test keeps a lone quote from counting as a pair, where size() - 2 would wrap
        // around.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::string orUnknown(std::string s) {
    return s.empty() ? "Unknown" : s;
}

}  // namespace

std::string DeviceInfo::readMachineId() {
    // Tried in order; a missing or blank file falls through to the next.
    for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = firstLine(p);
        if (!id.empty()) return id;
    }
    return {};
}

std::string DeviceInfo::identifierFor(const std::string& machineId) {
    // Salted so the value identifies the installation to our services only,
    // and the raw machine id never leaves the device.
    return sha256Hex("quillon-device-id:" + machineId);
}

DeviceInfo DeviceInfo::read(SDL_Renderer* renderer) {
    DeviceInfo d;
    d.systemMemoryMB = SDL_GetSystemRAM();
    d.processorCount = std::max(1, SDL_GetCPUCount());
    d.processorType = orUnknown(findValue("/proc/cpuinfo", "model name", ':'));

    utsname u{};
    std::string kernel;
    if (uname(&u) == 0) kernel = std::string(u.release) + " " + u.machine;
    std::string distro = findValue("/etc/os-release", "PRETTY_NAME", '=');
    if (distro.empty() && uname(&u) == 0) distro = u.sysname;
    // trim() drops the joining space when either half is empty.
    d.operatingSystem = orUnknown(trim(distro + " " + kernel));
    const std::string platform = SDL_GetPlatform();
    d.operatingSystemFamily = orUnknown(platform == "Mac OS X" ? "MacOSX" : platform);
    if (platform == "Android" || platform == "iOS") d.deviceType = "Handheld";

    const std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    const std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
    d.deviceModel = orUnknown(trim(vendor + " " + product));
    // Zero-filled and passed one byte short, so the text stays terminated even if gethostname cuts
    // a long name.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) d.deviceName = host;
    d.deviceName = orUnknown(d.deviceName);

    const std::string machineId = readMachineId();
    if (machineId.empty()) {
        Log::warning(
            "No machine id on this system; the device identifier is derived from the host name");
        // This fallback identifier changes whenever the host is renamed.
        d.deviceUniqueIdentifier = identifierFor("host:" + d.deviceName);
    } else {
        d.deviceUniqueIdentifier = identifierFor(machineId);
    }

    SDL_DisplayMode mode{};
    // Without the video subsystem the screen size keeps its defaults and only the DPI fallback
    // below applies.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &mode) == 0) {
        d.screenWidth = mode.w;
        d.screenHeight = mode.h;
        float ddpi = 0, hdpi = 0, vdpi = 0;
        if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0) d.screenDpi = ddpi;
    }
    if (d.screenDpi <= 0.0f) d.screenDpi = 96.0f;  // the desktop convention when unreported

    d.graphicsDeviceName = "Unknown";
    d.graphicsDeviceVendor = "Unknown";
    d.graphicsDeviceVersion = "Unknown";
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        const std::string name = info.name ? info.name : "";
        d.graphicsDeviceVersion = "SDL " + name;
        if (name == "software") {
            d.graphicsDeviceName = "SDL software renderer";
            d.graphicsDeviceVendor = "SDL";
        } else if (name.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext()) {
            using GetString = const unsigned char* (*)(unsigned);
            // Fetched at run time, so the engine needs no link to OpenGL. The branch requires a
            // current context, without which glGetString has nothing to report on.
            auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            if (glGetString) {
                constexpr unsigned kVendor = 0x1F00, kRenderer = 0x1F01, kVersion = 0x1F02;
                auto str = [&](unsigned e) {
                    const unsigned char* s = glGetString(e);
                    // glGetString returns null on error, and building a std::string from null is
                    // undefined.
                    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
                };
                d.graphicsDeviceName = orUnknown(str(kRenderer));
                d.graphicsDeviceVendor = orUnknown(str(kVendor));
                d.graphicsDeviceVersion = orUnknown(str(kVersion));
            }
        } else {
            d.graphicsDeviceName = "SDL " + name + " renderer";
        }
    }
    return d;
}

}  // namespace engine
