#pragma once
// Chooses the presentation backend for the command line. The one place to
// change when a backend is added.
#include <memory>

#include "app/AppOptions.h"
#include "engine/core/Engine.h"

std::unique_ptr<engine::Backend> makeBackend(const AppOptions& options);
