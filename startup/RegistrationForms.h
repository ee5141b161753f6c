#pragma once
// The two forms the boot sends to the statistics service: the registration
// of the installation (the device's facts) and the opening of a session.
#include <string>

#include "engine/device/DeviceInfo.h"
#include "engine/net/HttpClient.h"

// The device's facts as the registration reports them: the platform's
// DeviceInfo and what the renderer in use tells of itself.
struct RegistrationDevice {
    engine::DeviceInfo info;
    std::string graphicsDeviceType = "Unknown";  // the renderer's name ("software", "opengl", ...)
    bool graphicsMultiThreaded = false;          // the 2-D renderer draws from one thread
    int graphicsShaderLevel = 0;                 // no programmable shaders are used
    bool graphicsUVStartsAtTop = true;           // texture rows run top-down
    int maxTextureSize = 0;                      // pixels; 0 when no renderer tells
    std::string npotSupport = "None";            // "Full" with a renderer
    int supportedRenderTargetCount = 0;          // 1 when the renderer draws into textures
    int processorFrequencyMHz = 0;               // 0 when the system does not tell

    // From the attached platform (window and renderer) when there is one,
    // else from the operating system alone.
    static RegistrationDevice read();
};

// "Linux", "Windows" and "MacOSX" as they are; any other family is "Other".
std::string registrationOsFamily(const std::string& family);

// The registration form, its fields in the order the service expects.
engine::FormFields registrationForm(const RegistrationDevice& device);
// The session form of this installation.
engine::FormFields sessionForm(const std::string& deviceUniqueIdentifier);
