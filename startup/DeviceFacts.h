#pragma once
// Where the diagnostics (device report, quality choice, bug report, log
// upload) read the device's facts: the attached platform, which knows its
// renderer, or the operating system alone when there is none. Tests put a
// stub in its place to play devices they do not run on.
#include <functional>
#include <string>

#include "engine/device/DeviceInfo.h"

class DeviceFacts {
public:
    using Source = std::function<engine::DeviceInfo()>;

    static engine::DeviceInfo read();
    // Replaces where read() takes the facts from; an empty source restores
    // the platform's.
    static void setSource(Source source);
};

// Copies the facts into a form's fields of the same names (the device report
// and the bug report send the same ones, under the same keys).
template <class Form>
void fillDeviceFields(Form& f, const engine::DeviceInfo& d) {
    f.model = d.deviceModel;
    f.type = d.deviceType;
    f.id = d.deviceUniqueIdentifier;
    f.GPUID = std::to_string(d.graphicsDeviceId);
    f.GPUName = d.graphicsDeviceName;
    f.GPUVendor = d.graphicsDeviceVendor;
    f.GPUVID = std::to_string(d.graphicsDeviceVendorId);
    f.GPUVersion = d.graphicsDeviceVersion;
    f.GPUMem = std::to_string(d.graphicsMemoryMB);
    f.OS = d.operatingSystem;
    f.CPUCount = std::to_string(d.processorCount);
    f.CPUType = d.processorType;
    f.mem = std::to_string(d.systemMemoryMB);
}
