/*
 * Walks the world's canvases to lay them out, draw them and find what lies under a point. Drawing
 * and raycasts share one canvas list and go down the tree in the same parent-first order, so
 * raycast hits reversed run from front to back; reordering one walk means reordering the other.
 * Opacity and clips are undone on leaving an object, and the blocking flag is passed by value, so
 * siblings do not affect each other.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Axis-aligned view-pixel bounds of a (possibly turned) rectangle.
Rect viewBounds(const RectTransform& rt, int screenHeight) {
    Vec2 c[4];
    rt.worldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // World y grows upwards and view y downwards, so the highest edge becomes the top: on a screen
    // 1000 high, y from 100 to 300 gives top 700 and height 200.
    const float h = static_cast<float>(screenHeight);
    return {x0, h - y1, x1 - x0, y1 - y0};
}

void drawTree(GameObject& o, UiDrawContext& ctx) {
    if (!o.activeSelf() || o.destroyRequested()) return;
    const float savedAlpha = ctx.alpha;
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
    if (const auto* g = o.getComponent<CanvasGroup>(); g && g->isActiveAndEnabled())
        ctx.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    if (ctx.alpha <= 0.0f) {
        // The context is shared with the siblings still to be drawn, so the early exit has to
        // restore the opacity too.
        ctx.alpha = savedAlpha;
        return;
    }
    const auto* mask = o.getComponent<RectMask>();
    const auto* rt = o.getComponent<RectTransform>();
    const bool clips = mask && mask->isActiveAndEnabled() && rt;
    // Pushed before the object's own graphics, so the mask clips those as well as the children.
    if (clips) ctx.graphics.pushClip(viewBounds(*rt, ctx.graphics.height()));
    for (Graphic* g : o.getComponents<Graphic>())
        if (g->isActiveAndEnabled()) g->draw(ctx);
    const auto children = o.children();  // a draw may not change the tree, but be safe
    for (GameObject* c : children) drawTree(*c, ctx);
    if (clips) ctx.graphics.popClip();
    ctx.alpha = savedAlpha;
}

void raycastTree(GameObject& o, Vec2 p, std::vector<const RectTransform*>& masks, bool blocks,
                 std::vector<GameObject*>& hits) {
    if (!o.activeSelf() || o.destroyRequested()) return;
    // Once a group switches blocking off, no group further down can switch it on again.
    if (const auto* g = o.getComponent<CanvasGroup>(); g && g->isActiveAndEnabled())
        blocks = blocks && g->blocksRaycasts;
    const auto* rt = o.getComponent<RectTransform>();
    const auto* mask = o.getComponent<RectMask>();
    const bool clips = mask && mask->isActiveAndEnabled() && rt;
    if (clips) {
        if (!rt->containsWorldPoint(p)) return;  // nothing inside can be hit
        masks.push_back(rt);
    }
    if (blocks && rt) {
        // One matching graphic is enough; stopping there lists an object once however many
        // graphics it has.
        for (Graphic* g : o.getComponents<Graphic>()) {
            if (g->isActiveAndEnabled() && g->raycastTarget && rt->containsWorldPoint(p)) {
                hits.push_back(&o);
                break;
            }
        }
    }
    for (GameObject* c : o.children()) raycastTree(*c, p, masks, blocks, hits);
    if (clips) masks.pop_back();
}

}  // namespace

std::vector<Canvas*> UiSystem::canvases(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.findComponents<Canvas>()) {
        // Nested canvases draw as part of the outer one.
        if (c->gameObject().parent() && c->gameObject().parent()->getComponentInParent<Canvas>())
            continue;
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    // The stable sort keeps canvases of equal sortOrder in the order the world returned them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

void UiSystem::layout(const World& world) {
    // Fitters run deepest first, so an outer one measures contents whose own fitters have already
    // run.
    auto fitters = world.findComponents<ContentSizeFitter>();
    std::stable_sort(fitters.begin(), fitters.end(), [](auto* a, auto* b) {
        return depthOf(a->gameObject()) > depthOf(b->gameObject());
    });
    for (ContentSizeFitter* f : fitters)
        if (f->isActiveAndEnabled()) f->fit();
    // Groups run after the fitters and from the top down, so a group arranges its children before
    // the groups inside them arrange theirs.
    auto groups = world.findComponents<LayoutGroup>();
    std::stable_sort(groups.begin(), groups.end(), [](auto* a, auto* b) {
        return depthOf(a->gameObject()) < depthOf(b->gameObject());
    });
    for (LayoutGroup* g : groups)
        if (g->isActiveAndEnabled()) g->arrange();
}

void UiSystem::draw(const World& world, Graphics& graphics) {
    for (Canvas* c : canvases(world)) {
        UiDrawContext ctx{graphics, 1.0f};
        drawTree(c->gameObject(), ctx);
    }
}

std::vector<GameObject*> UiSystem::raycast(const World& world, Vec2 screenPoint) {
    std::vector<GameObject*> hits;
    for (Canvas* c : canvases(world)) {
        std::vector<const RectTransform*> masks;
        raycastTree(c->gameObject(), screenPoint, masks, true, hits);
    }
    // Hits were gathered in drawing order: a panel and then its button come out as button, panel.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine
