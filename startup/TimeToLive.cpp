#include "startup/TimeToLive.h"

#include "engine/core/Time.h"
#include "startup/FileLogger.h"

void TimeToLive::start() {
    startTime = static_cast<float>(time().realtimeSinceStartup());
}

void TimeToLive::update() {
    if (reported) return;
    if (static_cast<float>(time().realtimeSinceStartup()) - startTime <= period) return;
    FileLogger::getInstance().log(0, MESSAGE);
    reported = true;
}
