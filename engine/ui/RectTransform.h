#pragma once
// Position and size of an interface element relative to its parent's
// rectangle. Coordinates follow the screen-space overlay convention: y grows
// upwards, anchors and pivot are fractions of the parent's rectangle from its
// bottom-left corner, and world positions are screen pixels from the
// bottom-left corner of the screen.
//
// The element's pivot sits at
//   parentRectMin + lerp(anchorMin, anchorMax, pivot) * parentSize + anchoredPosition
// in the parent's space; its size is parentSize * (anchorMax - anchorMin) + sizeDelta.
// localRotation turns counter-clockwise in degrees about the pivot.
#include "engine/core/Component.h"
#include "engine/render/Geometry.h"

namespace engine {

// 2-D affine map (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine operator*(const Affine& o) const;
    Affine inverse() const;
    static Affine trs(Vec2 t, float degrees, Vec2 s);
};

class RectTransform : public CloneableComponent<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};
    float localRotation = 0.0f;  // degrees, counter-clockwise
    Vec2 localScale{1.0f, 1.0f};

    // Size in own units.
    Vec2 size() const;
    // Sets sizeDelta so that size() becomes s.
    void setSize(Vec2 s);
    float width() const { return size().x; }
    float height() const { return size().y; }
    // Own rectangle in local space (origin at the pivot, y up).
    Rect localRect() const;

    // Stretch to fill the parent (anchors 0..1, no offsets).
    void stretch();
    // Fixed-size element anchored at a point of the parent.
    void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});

    // Local space to world (screen pixels, y up).
    Affine localToWorld() const;
    // The pivot's world position; setting it moves anchoredPosition.
    Vec2 position() const;
    void setPosition(Vec2 world);
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(Vec2 out[4]) const;
    // Whether a world point falls inside the (possibly turned) rectangle.
    bool containsWorldPoint(Vec2 world) const;
    // World point to local space.
    Vec2 worldToLocal(Vec2 world) const;

    RectTransform* parentRect() const;

private:
    // Parent rectangle in the parent's local space; the screen for a root.
    Rect parentLocalRect() const;
};

}  // namespace engine
