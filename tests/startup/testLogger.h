#pragma once
// A component that checks the log file by hand: when it starts it writes
// "testLogger OK" at every level from 10 down to 0.
#include "engine/core/Component.h"
#include "startup/FileLogger.h"

class testLogger : public engine::CloneableComponent<testLogger> {
protected:
    void start() override {
        for (int level = 10; level >= 0; --level)
            FileLogger::getInstance().log(level, "testLogger OK");
    }
};
