#pragma once
// Builders for the menu look shared by every screen: one accent colour, large
// touch-friendly controls (at least 96 x 96 reference units) and text of at
// least 32 units. Positions are given from the parent's top-left corner in
// reference units (y downwards), which is how screens are drawn on paper.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"

namespace uikit {

struct Palette {
    engine::Color background{18, 22, 32, 255};
    engine::Color panel{30, 36, 51, 255};
    engine::Color control{48, 56, 76, 255};
    engine::Color accent{240, 160, 48, 255};  // the one accent colour
    engine::Color onAccent{26, 22, 16, 255};  // text on the accent
    engine::Color text{238, 241, 246, 255};
    engine::Color mutedText{168, 178, 196, 255};
};
const Palette& palette();

// Dims a control's label along with the control while it is not
// interactable, so a disabled button does not read as a live one.
class LabelDimmer : public engine::CloneableComponent<LabelDimmer> {
public:
    engine::Ref<engine::Selectable> control;
    engine::Ref<engine::Graphic> label;
    engine::Color dimmed{255, 255, 255, 110};

    // The label's tint for the control's state now (as every update does).
    void refresh();

protected:
    void update() override { refresh(); }
};

constexpr float kControlHeight = 96.0f;
constexpr float kTextSize = 36.0f;
constexpr float kTitleSize = 64.0f;

// A screen-space canvas over the whole screen, with a background panel.
engine::GameObject& canvas(const std::string& name, engine::Color background);
// An element placed by its top-left corner inside parent.
engine::GameObject& element(const std::string& name, engine::GameObject& parent, float x, float y,
                            float w, float h);
// The same place, turning by `turn` about its centre (a side of the board
// turned to face the player across it).
engine::GameObject& box(const std::string& name, engine::GameObject& parent, float x, float y,
                        float w, float h, float turn = 0.0f);
engine::Image& panel(engine::GameObject& o, engine::Color c, float radius = 24.0f);
engine::Text& label(const std::string& name, engine::GameObject& parent, float x, float y, float w,
                    float h, const std::string& text, float size = kTextSize,
                    engine::Color color = palette().text, bool bold = false,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft);
// A label filling its parent, centred.
engine::Text& caption(engine::GameObject& parent, const std::string& text, engine::Color color,
                      float size = kTextSize, bool bold = true);

engine::Button& button(const std::string& name, engine::GameObject& parent, float x, float y,
                       float w, const std::string& text, bool primary = true);
// A check box with its label; the whole row takes the pointer.
engine::Toggle& checkbox(const std::string& name, engine::GameObject& parent, float x, float y,
                         float w, const std::string& text);
// One segment of a segmented choice; give them the same group.
engine::Toggle& segment(const std::string& name, engine::GameObject& parent, float x, float y,
                        float w, const std::string& text, engine::ToggleGroup& group);
engine::Slider& slider(const std::string& name, engine::GameObject& parent, float x, float y,
                       float w);
engine::Dropdown& dropdown(const std::string& name, engine::GameObject& parent, float x, float y,
                           float w, const std::vector<std::string>& options);
engine::InputField& inputField(const std::string& name, engine::GameObject& parent, float x,
                               float y, float w, const std::string& placeholder);
// A clipped, scrolled list; add rows under the returned content object.
engine::ScrollRect& scrollList(const std::string& name, engine::GameObject& parent, float x,
                               float y, float w, float h, float spacing = 12.0f);

}  // namespace uikit
