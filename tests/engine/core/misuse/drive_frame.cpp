// Game code reads the clock, the world and the scenes but cannot drive the
// frame. Built once per MISUSE case: each case from 1 on must fail to
// compile; case 0 (the reads) must compile.
#include "engine/core/Engine.h"

class Cheat : public engine::Component {
protected:
    void update() override {
        engine::Engine& e = engine();
        (void)time().deltaTime();
        (void)e.world().objectCount();
        (void)e.scenes().activeScene();
        (void)e.tasks().runningCount();
        auto sub = e.hooks.render.subscribe([] {});
#if MISUSE == 1
        e.world().startPass();
#elif MISUSE == 2
        e.world().updatePass();
#elif MISUSE == 3
        e.world().flushDestroyed();
#elif MISUSE == 4
        e.world().activatePending(1);
#elif MISUSE == 5
        time().beginFrame(0.1);
#elif MISUSE == 6
        (void)time().beginFixedStep();
#elif MISUSE == 7
        e.scenes().endOfFrame();
#elif MISUSE == 8
        e.scenes().setInFrame(true);
#elif MISUSE == 9
        e.tasks().resume(engine::TaskScheduler::Point::AfterUpdate);
#elif MISUSE == 10
        e.hooks.render();
#endif
    }
};
