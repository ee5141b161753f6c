#pragma once
// On the scrolling content of the rules page: buttons move the content by
// fixed steps to its sections (presentation, moves, capture, multiple
// capture). Each step is added to where the content is now; none is an
// absolute target. Steps are in the canvas's reference units, so they land
// on the same sections at any screen size.
#include "engine/core/Component.h"

class LinkToSection : public engine::CloneableComponent<LinkToSection> {
public:
    static constexpr float kPage = 540.0f;

    void PulsUp() { moveBy(kPage); }
    void PulsDown() { moveBy(-kPage); }
    void GoToPresentation() { moveBy(540.0f); }
    void GoToDeplacement() { moveBy(1620.0f); }
    void GoToCapture() { moveBy(2160.0f); }
    // 2600, not 2700: the multiple-capture section starts higher than a
    // whole page step.
    void GoTomultipleCapture() { moveBy(2600.0f); }

private:
    void moveBy(float up);
};
