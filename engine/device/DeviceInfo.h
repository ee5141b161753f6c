#pragma once
// Facts about the device, read from the operating system and the renderer.
// Values the system cannot tell are filled with "Unknown" (or 0), never left
// empty, so reports stay well-formed.
#include <string>

struct SDL_Renderer;

namespace engine {

struct DeviceInfo {
    int systemMemoryMB = 0;
    int processorCount = 0;
    std::string processorType;
    std::string operatingSystem;         // e.g. "Debian GNU/Linux 12 (bookworm) 6.1.0 x86_64"
    std::string operatingSystemFamily;   // "Linux", "Windows", "MacOSX", "Android", ...
    std::string deviceModel;             // vendor and product of the machine
    std::string deviceName;              // the user-visible name (host name)
    std::string deviceType = "Desktop";  // "Unknown", "Handheld", "Console" or "Desktop"
    std::string deviceUniqueIdentifier;  // SHA-256 of the machine id with an application salt
    int screenWidth = 0;                 // pixels
    int screenHeight = 0;
    float screenDpi = 0.0f;
    std::string graphicsDeviceName;
    std::string graphicsDeviceVendor;
    std::string graphicsDeviceVersion;
    int graphicsDeviceId = 0;
    int graphicsDeviceVendorId = 0;
    int graphicsMemoryMB = 0;

    // renderer may be null (no graphics facts then beyond "Unknown").
    static DeviceInfo read(SDL_Renderer* renderer = nullptr);

    // The identifier derived from a machine id; exposed for tests.
    static std::string identifierFor(const std::string& machineId);
    // Reads /etc/machine-id (or D-Bus's copy); empty when neither exists.
    static std::string readMachineId();
};

}  // namespace engine
