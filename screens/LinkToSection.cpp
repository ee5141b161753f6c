#include "screens/LinkToSection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

void LinkToSection::moveBy(float up) {
    auto* rt = gameObject().getComponent<engine::RectTransform>();
    if (!rt) {
        engine::Log::warning("LinkToSection on '" + name() + "' has no RectTransform");
        return;
    }
    // The world is in screen pixels: the step goes through the parent's
    // scale (the canvas's) so that it stays in reference units; only the
    // vertical coordinate moves.
    const engine::RectTransform* parent = rt->parentRect();
    const engine::Vec2 step =
        parent ? parent->localToWorld().applyVector({0.0f, up}) : engine::Vec2{0.0f, up};
    const engine::Vec2 at = rt->position();
    rt->setPosition({at.x, at.y + step.y});
}
