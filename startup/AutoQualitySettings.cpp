/*
 * Chooses the graphics quality from the system memory as the component wakes, which also decides
 * whether the start may go on. Unknown memory gets level 1 and counts as done; a known size below
 * the minimum sets refused_ and leaves done false. The low-memory subscription is made before any
 * of these exits, so it is active in each case.
 */
#include "startup/AutoQualitySettings.h"

#include "engine/core/Log.h"
#include "engine/device/Quality.h"
#include "startup/DeviceFacts.h"
#include "startup/FileLogger.h"

namespace {

engine::Task nothing() {
    co_return;
}

}  // namespace

// The subscription is left out because its handler captures the original's `this`; the copy
// subscribes in its own awake(). refused_ starts false again.
AutoQualitySettings::AutoQualitySettings(const AutoQualitySettings& other)
    : engine::CloneableComponent<AutoQualitySettings, PreparationTask>(other),
      done(other.done),
      status(other.status) {}

// Each bound belongs to the higher level: 511 gives 0, 512 and 767 give 1, 768 gives 2, 1024 gives
// 3.
int AutoQualitySettings::levelFor(int memoryMB) {
    if (memoryMB < MIN_MEMORY_MB) return 0;
    if (memoryMB < 768) return 1;
    if (memoryMB < 1024) return 2;
    return 3;
}

engine::Task AutoQualitySettings::computeTask() {
    engine::Log::warning("AutoQualitySettings on " + name() +
                         ": computeTask is not implemented; the task starts itself");
    // An empty coroutine, so a caller still gets a valid task to wait for, with no work in it.
    return nothing();
}

void AutoQualitySettings::awake() {
    lowMemory_ = engine::Device::lowMemory().subscribe([this] { panicLowMemory(); });
    const int memoryMB = DeviceFacts::read().systemMemoryMB;
    if (memoryMB <= 0) {
        // A system that does not tell its memory is not a small one; refusing
        // it would stop every start on it for good.
        engine::Log::warning("AutoQualitySettings: the system memory is unknown; quality level 1");
        engine::Quality::setLevel(1);
        done = true;
        return;
    }
    const int level = levelFor(memoryMB);
    if (level == 0) {
        refused_ = true;
        startTask(panicMemory());
        return;
    }
    engine::Quality::setLevel(level);
    done = true;
}

void AutoQualitySettings::panicLowMemory() {
    FileLogger::getInstance().log(0, "low memory");
    showMessage();
}

engine::Task AutoQualitySettings::panicMemory() {
    FileLogger::getInstance().log(0, "Memory too small");
    co_await engine::realtimeSeconds(PANIC_DELAY);
    showMessage();
}

void AutoQualitySettings::showMessage() {
    if (engine::Text* t = status.get())
        t->setText(NOT_ENOUGH_MEMORY);
    else
        engine::Log::warning("AutoQualitySettings on " + name() + ": no status line for \"" +
                             NOT_ENOUGH_MEMORY + "\"");
}
