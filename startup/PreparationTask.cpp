/*
 * Stamps the clock before launching the coroutine, so isTimeout() measures from the latest
 * StartTask() call.
 */
#include "startup/PreparationTask.h"

#include "engine/core/Time.h"

void PreparationTask::StartTask() {
    startTime = static_cast<float>(time().realtimeSinceStartup());
    startTask(computeTask());
}

bool PreparationTask::isTimeout() const {
    return static_cast<float>(time().realtimeSinceStartup()) - startTime > timeOut;
}
