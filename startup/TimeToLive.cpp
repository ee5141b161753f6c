#include "startup/TimeToLive.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "startup/FileLogger.h"

void TimeToLive::awake() {
    // A neighbour that woke first may have moved the object to the survivors
    // already; the scene being woken is the active one then.
    startScene_ =
        gameObject().survivesSceneChange() ? scenes().activeScene() : gameObject().scene();
}

void TimeToLive::start() {
    startTime = static_cast<float>(time().realtimeSinceStartup());
}

void TimeToLive::update() {
    if (reported || replaced_) return;
    if (!startScene_.empty() && !scenes().isLoaded(startScene_)) {
        replaced_ = true;  // the start went on: nothing to report, ever
        return;
    }
    if (static_cast<float>(time().realtimeSinceStartup()) - startTime <= period) return;
    FileLogger::getInstance().log(0, MESSAGE);
    reported = true;
}
