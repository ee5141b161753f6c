#pragma once
// The start watchdog of the start scene: when the scene is still there
// `period` seconds after the component started (the main scene has not
// replaced it), it writes one serious entry to the log file, so the log of
// the stuck start is sent at the next one. It writes once at most, and
// nothing when the scene is replaced in time.
//
// Counts real time, like the preparation tasks' time-outs.
#include "engine/core/Component.h"

class TimeToLive : public engine::CloneableComponent<TimeToLive> {
public:
    static constexpr const char* MESSAGE =
        "Time to live est trop long : l'application principale ne se charge pas";

    float startTime = 0;  // real seconds since the application started
    bool reported = false;
    float period = 30;  // seconds

protected:
    void start() override;
    void update() override;
};
