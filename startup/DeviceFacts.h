#pragma once
// Where the diagnostics (device report, quality choice, bug report, log
// upload) read the device's facts: the attached platform, which knows its
// renderer, or the operating system alone when there is none. Tests put a
// stub in its place to play devices they do not run on.
#include <functional>

#include "engine/device/DeviceInfo.h"

class DeviceFacts {
public:
    using Source = std::function<engine::DeviceInfo()>;

    static engine::DeviceInfo read();
    // Replaces where read() takes the facts from; an empty source restores
    // the platform's.
    static void setSource(Source source);
};
