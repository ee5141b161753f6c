#pragma once
// Root of an interface tree drawn over the screen. Its children are laid out
// in reference units (1920 x 1080 by default); the canvas scales them to the
// screen by the factor that fits the reference inside it, so the reference
// area is always fully visible and a wider or taller screen gets extra room.
#include "engine/core/Component.h"
#include "engine/render/Geometry.h"

namespace engine {

class Canvas : public CloneableComponent<Canvas> {
public:
    Vec2 referenceResolution{1920.0f, 1080.0f};
    int sortOrder = 0;  // higher draws on top and gets pointer events first

    // Screen pixels per reference unit.
    float scaleFactor() const;
    // The canvas area in reference units.
    Vec2 canvasSize() const;
    // Screen pixel (y up) to canvas units, and back.
    Vec2 screenToCanvas(Vec2 screen) const { return screen * (1.0f / scaleFactor()); }
};

// Fades and gates a subtree: alpha multiplies every picture and label under
// it; without interactable its controls ignore the pointer; without
// blocksRaycasts the pointer passes through.
class CanvasGroup : public CloneableComponent<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Clips the drawing and pointer hits of its children to its own rectangle
// (the viewport of a scroll view).
class RectMask : public CloneableComponent<RectMask> {};

}  // namespace engine
