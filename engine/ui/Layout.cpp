/*
 * Places children in a column or grid and sizes an object to its content. Arranging and measuring
 * share layoutChildren(), so preferredSize() counts the same children that arrange() moves.
 * ContentSizeFitter reads preferredSize() and changes its own rectangle; arrange() works from the
 * size it finds, so fitting has to come first.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// Puts a child's top-left corner at (x, y) below the parent's top-left corner.
void placeTopLeft(RectTransform& child, float x, float y, float w, float h) {
    // Both anchors sit at the parent's top-left corner and y points up, hence the negative offset;
    // the pivot shift turns a corner into a pivot position. A 100 x 40 child with its pivot in the
    // middle, put at (10, 20), gets (60, -40).
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = {w, h};
    child.anchoredPosition = {x + child.pivot.x * w, -y - (1 - child.pivot.y) * h};
}

float childHeight(RectTransform& c) {
    // Zero is a real override; a negative value falls back to the child's own size.
    if (auto* le = c.gameObject().getComponent<LayoutElement>(); le && le->preferredHeight >= 0)
        return le->preferredHeight;
    return c.height();
}
float childWidth(RectTransform& c) {
    if (auto* le = c.gameObject().getComponent<LayoutElement>(); le && le->preferredWidth >= 0)
        return le->preferredWidth;
    return c.width();
}
}  // namespace

RectTransform* LayoutGroup::self() const {
    return gameObject().getComponent<RectTransform>();
}

std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (GameObject* c : gameObject().children()) {
        if (!c->activeSelf() || c->destroyRequested()) continue;
        if (auto* le = c->getComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        if (auto* rt = c->getComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}

void VerticalLayoutGroup::arrange() {
    RectTransform* me = self();
    if (!me) return;
    const float innerW = me->width() - padding.left - padding.right;
    float y = padding.top;
    for (RectTransform* c : layoutChildren()) {
        const float h = childHeight(*c);
        const float w = controlWidth ? innerW : childWidth(*c);
        placeTopLeft(*c, padding.left, y, w, h);
        // With top padding 10, spacing 5 and heights 30 and 40, the children start at 10 and 45.
        y += h + spacing;
    }
}

Vec2 VerticalLayoutGroup::preferredSize() const {
    float h = padding.top + padding.bottom;
    float w = 0;
    const auto kids = layoutChildren();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Spacing goes between children only, so none follows the last.
        h += childHeight(*kids[i]) + (i + 1 < kids.size() ? spacing : 0.0f);
        w = std::max(w, childWidth(*kids[i]));
    }
    return {w + padding.left + padding.right, h};
}

// Never below 1, which arrange() and preferredSize() rely on when they divide by it.
int GridLayoutGroup::columnCount() const {
    if (columns > 0) return columns;
    RectTransform* me = self();
    if (!me) return 1;
    // Cells that take no room would fit without end: stack them in one column.
    const float pitch = cellSize.x + spacing.x;
    if (!(pitch > 0.0f)) return 1;
    const float inner = me->width() - padding.left - padding.right;
    // A row of n cells has n - 1 gaps, so one extra spacing makes whole pitches: 320 inside, cells
    // of 100 and spacing 10 give 330 / 110 = 3.
    const float fit = std::floor((inner + spacing.x) / pitch);
    // More columns than children change nothing; the bound also keeps the
    // conversion to int in range for very thin cells.
    const float most = static_cast<float>(std::max<std::size_t>(1, layoutChildren().size()));
    if (!(fit >= 1.0f)) return 1;
    return static_cast<int>(std::min(fit, most));
}

void GridLayoutGroup::arrange() {
    const int cols = columnCount();
    int i = 0;
    for (RectTransform* c : layoutChildren()) {
        const int col = i % cols, row = i / cols;
        placeTopLeft(*c, padding.left + col * (cellSize.x + spacing.x),
                     padding.top + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
        ++i;
    }
}

Vec2 GridLayoutGroup::preferredSize() const {
    const int n = static_cast<int>(layoutChildren().size());
    const int cols = columnCount();
    // Rounds up: 7 children in 3 columns take 3 rows. With no children it is 0, and the max(0,
    // ...) below keeps the gap count from going negative.
    const int rows = (n + cols - 1) / cols;
    const int usedCols = std::min(n, cols);
    return {padding.left + padding.right + usedCols * cellSize.x +
                std::max(0, usedCols - 1) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void ContentSizeFitter::fit() {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Vec2 want = rt->size();
    // A layout group wins over a label; with neither, the object keeps its size.
    if (auto* group = gameObject().getComponent<LayoutGroup>()) {
        want = group->preferredSize();
    } else if (auto* text = gameObject().getComponent<Text>()) {
        // Measured as it is drawn: a label that does not wrap is one line.
        const bool wraps = text->wrap && horizontalFit != Fit::Preferred;
        want = text->preferredSize(wraps ? rt->width() : 0.0f);
    } else {
        return;
    }
    Vec2 size = rt->size();
    if (horizontalFit == Fit::Preferred) size.x = want.x;
    if (verticalFit == Fit::Preferred) size.y = want.y;
    rt->setSize(size);
}

}  // namespace engine
