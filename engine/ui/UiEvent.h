#pragma once
// Interface components' callback lists: plain events, whose copies
// (instantiate) start with no handlers.
#include "engine/core/Event.h"

namespace engine {

template <class... Args>
using UiEvent = Event<Args...>;

}  // namespace engine
