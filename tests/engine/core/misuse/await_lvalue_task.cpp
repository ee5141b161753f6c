// Must not compile: a Task awaits another Task by value only.
#include "engine/core/Task.h"

engine::Task inner() { co_await engine::nextFrame(); }
engine::Task outer() {
    engine::Task t = inner();
    co_await t;
}
