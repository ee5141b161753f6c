#pragma once
// Chooses the presentation backend for the command line. The one place to
// change when a backend is added.
#include <memory>

#include "app/AppOptions.h"
#include "engine/device/Platform.h"

std::unique_ptr<engine::Platform> makeBackend(const AppOptions& options);

// Remembers where the window was when the game ended, for the next start.
void rememberWindow(const engine::Platform& platform);
