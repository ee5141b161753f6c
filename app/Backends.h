#pragma once
// Chooses the presentation backend for the command line. The one place to
// change when a backend is added.
#include <memory>

#include "app/AppOptions.h"
#include "engine/device/Platform.h"

std::unique_ptr<engine::Platform> makeBackend(const AppOptions& options);
