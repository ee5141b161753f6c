/*
 * Asks a replaceable function first, then falls back, afresh at each read().
 */
#include "startup/DeviceFacts.h"

#include <utility>

#include "engine/device/Platform.h"

namespace {

DeviceFacts::Source& source() {
    // Built on first use, so a call during static initialisation finds it ready.
    static DeviceFacts::Source s;
    return s;
}

}  // namespace

engine::DeviceInfo DeviceFacts::read() {
    if (source()) return source()();
    if (engine::Platform* platform = engine::Platform::current()) return platform->deviceInfo();
    return engine::DeviceInfo::read(nullptr);
}

void DeviceFacts::setSource(Source s) {
    source() = std::move(s);
}
