#pragma once
// Automatic layout, applied once per frame after the updates (UiSystem::layout):
// content-size fitters first, deepest first, then layout groups from the top
// down. Inactive children and children with LayoutElement::ignoreLayout are
// left alone.
#include "engine/core/Component.h"
#include "engine/render/Geometry.h"

namespace engine {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Overrides the size a layout gives a child (negative: not set).
class LayoutElement : public CloneableComponent<LayoutElement> {
public:
    float preferredWidth = -1;
    float preferredHeight = -1;
    bool ignoreLayout = false;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    // Places the children inside this object's rectangle.
    virtual void arrange() = 0;
    // The size the children need, padding included.
    virtual Vec2 preferredSize() const = 0;

protected:
    std::vector<RectTransform*> layoutChildren() const;
    RectTransform* self() const;
};

// Children stacked from the top, each as wide as the group (less padding)
// unless controlWidth is off; heights from LayoutElement or the child's own.
class VerticalLayoutGroup : public CloneableComponent<VerticalLayoutGroup, LayoutGroup> {
public:
    float spacing = 0;
    bool controlWidth = true;
    void arrange() override;
    Vec2 preferredSize() const override;
};

// Fixed-size cells filled row by row from the top left; `columns` per row
// (0: as many as fit).
class GridLayoutGroup : public CloneableComponent<GridLayoutGroup, LayoutGroup> {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;
    void arrange() override;
    Vec2 preferredSize() const override;
    int columnCount() const;
};

// Sizes its object to what its layout group or label needs.
class ContentSizeFitter : public CloneableComponent<ContentSizeFitter> {
public:
    enum class Fit { Unconstrained, Preferred };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Preferred;
    void fit();
};

}  // namespace engine
