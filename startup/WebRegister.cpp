/*
 * Holds isDone() at false with timed coroutines. Both ways out of start() end in sessionStep(),
 * which sets registrationDone.
 */
#include "startup/WebRegister.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace {

engine::Task nothing() {
    co_return;
}

}  // namespace

engine::Task WebRegister::computeTask() {
    engine::Log::warning("WebRegister on " + name() +
                         ": computeTask is not implemented; the task starts itself");
    return nothing();
}

void WebRegister::start() {
    registrationDone = false;
    // The key's presence decides; its value is not read.
    if (engine::Settings::instance().hasKey(REGISTERED_KEY))
        startTask(sessionStep());
    else
        startTask(registerStep());
}

engine::Task WebRegister::registerStep() {
    co_await engine::seconds(1);
    // Awaiting the second step adds its second to this one.
    co_await sessionStep();
}

engine::Task WebRegister::sessionStep() {
    co_await engine::seconds(1);
    registrationDone = true;
}
