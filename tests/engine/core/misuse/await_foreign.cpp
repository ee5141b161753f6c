// Must not compile: a Task waits only on the engine's awaitables.
#include <coroutine>

#include "engine/core/Task.h"

engine::Task outer() { co_await std::suspend_always{}; }
