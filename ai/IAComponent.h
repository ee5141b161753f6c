#pragma once
// Marks an object as part of the computer opponent; it has no fields and no
// behaviour.
#include "engine/core/Component.h"

class IAComponent : public engine::Component {};
