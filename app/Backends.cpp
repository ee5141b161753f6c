#include "app/Backends.h"

std::unique_ptr<engine::Backend> makeBackend(const AppOptions& options) {
    if (options.headless) return std::make_unique<engine::HeadlessBackend>(1.0 / 60.0);
    // No window backend yet: frames paced on the wall clock, nothing drawn.
    return std::make_unique<engine::PacedBackend>(60.0);
}
