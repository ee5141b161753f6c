#pragma once
// A start-up activity (device report, quality choice, log upload,
// registration) that reports when it is done. The scene loader holds every
// scene change back until all the tasks it found report done, so a task that
// can hang must bound itself: StartTask stamps the start and isTimeout() says
// when timeOut has run out, for isDone() to use.
//
// Tasks run side by side on the main thread; none waits for another.
// Subclasses derive from engine::CloneableComponent<Derived, PreparationTask>.
#include "engine/core/Component.h"
#include "engine/core/Task.h"

class PreparationTask : public engine::Component {
public:
    // Real seconds since the start when StartTask last ran. Real time, so a
    // paused game (time scale 0) does not hold a time-out back.
    float startTime = 0;
    float timeOut = 15;  // seconds

    // Stamps startTime and starts computeTask() on this component.
    void StartTask();
    // More than timeOut seconds of real time since StartTask.
    bool isTimeout() const;

    // The activity, for tasks started through StartTask.
    virtual engine::Task computeTask() = 0;
    virtual bool isDone() const = 0;
};
