/*
 * Turns anchors, pivot, offsets, rotation and scale into sizes, matrices and screen points.
 * Nothing is cached: size() asks the parent for its rectangle, which asks its own parent, and
 * localToWorld() multiplies matrices along the same chain, so a change to an ancestor shows in the
 * next call and a deep element costs more to query. The chain ends at an object whose parent has
 * no RectTransform; there the canvas or the screen supplies the rectangle. Hit tests and pointer
 * mapping run the finished matrix backwards.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace engine {

// The right-hand map applies first: (A * B).apply(p) equals A.apply(B.apply(p)), so a parent's
// matrix goes on the left.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A map flattened to a line or a point has no inverse; the all-zero result sends every point
    // to (0, 0) instead of dividing by zero.
    if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::trs(Vec2 t, float degrees, Vec2 s) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    // Scales first, then turns, then moves: with 90 degrees and scale (2, 1), the vector (1, 0)
    // becomes (0, 2).
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

RectTransform* RectTransform::parentRect() const {
    if (!attached()) return nullptr;
    GameObject* p = gameObject().parent();
    // Only the direct parent counts; a plain object in between makes this element a root.
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentLocalRect() const {
    if (RectTransform* p = parentRect()) return p->localRect();
    // A root element spans the screen in pixels, or the canvas it holds.
    if (attached())
        if (const Canvas* canvas = gameObject().getComponent<Canvas>()) {
            const Vec2 s = canvas->canvasSize();
            return {0, 0, s.x, s.y};
        }
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Vec2 RectTransform::size() const {
    // A canvas at the root always covers the whole canvas area.
    if (attached() && !parentRect())
        if (const Canvas* canvas = gameObject().getComponent<Canvas>()) return canvas->canvasSize();
    const Rect pr = parentLocalRect();
    // With anchors 0..1 in a parent 400 wide, a sizeDelta of -20 gives 380; with equal anchors the
    // size is sizeDelta itself.
    return {pr.w * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            pr.h * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void RectTransform::setSize(Vec2 s) {
    const Rect pr = parentLocalRect();
    sizeDelta = {s.x - pr.w * (anchorMax.x - anchorMin.x),
                 s.y - pr.h * (anchorMax.y - anchorMin.y)};
}

Rect RectTransform::localRect() const {
    const Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {};
}

void RectTransform::place(Vec2 anchor, Vec2 pos, Vec2 s, Vec2 pv) {
    anchorMin = anchorMax = anchor;
    pivot = pv;
    anchoredPosition = pos;
    sizeDelta = s;
}

Affine RectTransform::localToWorld() const {
    const Rect pr = parentLocalRect();
    if (attached())
        if (const Canvas* canvas = gameObject().getComponent<Canvas>(); canvas && !parentRect()) {
            // The canvas covers the screen, scaled from its reference size.
            const float k = canvas->scaleFactor();
            // A root canvas ignores its own anchors, offset, rotation and scale. Its pivot is
            // placed in canvas units and then scaled: width 800, pivot 0.5 and k = 2 put it at
            // pixel 800.
            return Affine::trs({0, 0}, 0, {k, k}) *
                   Affine::trs({pr.w * pivot.x, pr.h * pivot.y}, 0, {1, 1});
        }
    const Vec2 anchorRef{lerp(anchorMin.x, anchorMax.x, pivot.x),
                         lerp(anchorMin.y, anchorMax.y, pivot.y)};
    const Vec2 pivotPos{pr.x + anchorRef.x * pr.w + anchoredPosition.x,
                        pr.y + anchorRef.y * pr.h + anchoredPosition.y};
    const Affine local = Affine::trs(pivotPos, localRotation, localScale);
    if (RectTransform* p = parentRect()) return p->localToWorld() * local;
    return local;
}

Vec2 RectTransform::position() const {
    return localToWorld().apply({0, 0});
}

void RectTransform::setPosition(Vec2 world) {
    const Vec2 delta = world - position();
    Affine parentWorld;
    if (RectTransform* p = parentRect()) parentWorld = p->localToWorld();
    // A difference of positions must not pick up the parent's translation, hence applyVector().
    // Under a parent scaled by 2, a move of 10 pixels changes anchoredPosition by 5.
    const Vec2 local = parentWorld.inverse().applyVector(delta);
    anchoredPosition = anchoredPosition + local;
}

void RectTransform::worldCorners(Vec2 out[4]) const {
    const Rect r = localRect();
    const Affine m = localToWorld();
    out[0] = m.apply({r.x, r.y});
    out[1] = m.apply({r.x, r.y + r.h});
    out[2] = m.apply({r.x + r.w, r.y + r.h});
    out[3] = m.apply({r.x + r.w, r.y});
}

Vec2 RectTransform::worldToLocal(Vec2 world) const {
    return localToWorld().inverse().apply(world);
}

bool RectTransform::containsWorldPoint(Vec2 world) const {
    // Scaled to nothing in either axis, the rectangle covers no screen; the
    // inverse would map every point to the pivot and so hit everywhere.
    const Affine m = localToWorld();
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    const Vec2 p = m.inverse().apply(world);
    const Rect r = localRect();
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace engine
