#pragma once
// The start watchdog of the start scene: when the scene is still there
// `period` seconds after the component started (the main scene has not
// replaced it), it writes one serious entry to the log file, so the log of
// the stuck start is sent at the next one. It writes once at most, and
// nothing when the scene is replaced in time.
//
// Counts real time, like the preparation tasks' time-outs. What it watches
// is the scene it woke in, not its own object: a neighbour (the logger, the
// scene loader) may keep that object through the change of scene, and the
// start went well all the same.
#include <string>

#include "engine/core/Component.h"

class TimeToLive : public engine::CloneableComponent<TimeToLive> {
public:
    static constexpr const char* MESSAGE =
        "Time to live est trop long : l'application principale ne se charge pas";

    float startTime = 0;  // real seconds since the application started
    bool reported = false;
    float period = 30;  // seconds

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    std::string startScene_;  // empty: made outside any scene, watched as long as it lives
    bool replaced_ = false;   // the start scene went before the period was over
};
