/*
 * Computes the screen pixels per reference unit and, from that, the canvas area: with the default
 * reference, a 2560 x 1080 screen gives 1 and 2560 x 1080 units.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/ui/Screen.h"

namespace engine {

float Canvas::scaleFactor() const {
    const float sx = static_cast<float>(Screen::width()) / std::max(1.0f, referenceResolution.x);
    const float sy = static_cast<float>(Screen::height()) / std::max(1.0f, referenceResolution.y);
    // The floor keeps divisions by this factor finite when the screen reports zero size.
    return std::max(0.01f, std::min(sx, sy));
}

Vec2 Canvas::canvasSize() const {
    const float k = scaleFactor();
    return {static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

}  // namespace engine
