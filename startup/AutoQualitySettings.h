#pragma once
// The quality choice among the start-up tasks: when it wakes it sets the
// engine's graphics quality level from the system memory (1 from 512 MB, 2
// from 768 MB, 3 from 1024 MB) and is done. Below 512 MB the start stops: a
// serious entry goes to the log file and, 2.5 s later, the status line shows
// "Not enough memory !"; the task is never done, so no scene change happens.
//
// While the component exists, the platform's low-memory warning writes a
// serious entry and shows the same message. Starts itself; computeTask() is
// not used.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "startup/PreparationTask.h"

class AutoQualitySettings
    : public engine::CloneableComponent<AutoQualitySettings, PreparationTask> {
public:
    static constexpr const char* NOT_ENOUGH_MEMORY = "Not enough memory !";
    static constexpr int MIN_MEMORY_MB = 512;
    static constexpr double PANIC_DELAY = 2.5;  // seconds before the message shows

    bool done = false;  // the quality level was set
    engine::Ref<engine::Text> status;

    bool isDone() const override { return done; }
    // The memory is known and too small: the start must stop on its screen.
    bool refusesStart() const { return refused_; }
    // Logs that it is not implemented and does nothing.
    engine::Task computeTask() override;
    // The handler of the platform's low-memory warning.
    void panicLowMemory();

    // The quality level for a memory size: 1 to 3, or 0 below MIN_MEMORY_MB.
    static int levelFor(int memoryMB);

    // A copy is a new listener of its own.
    AutoQualitySettings() = default;
    AutoQualitySettings(const AutoQualitySettings& other);

protected:
    void awake() override;
    void onDestroy() override { lowMemory_.reset(); }

private:
    engine::Task panicMemory();
    void showMessage();
    engine::Subscription lowMemory_;
    bool refused_ = false;
};
