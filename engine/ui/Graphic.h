#pragma once
// Drawn interface elements: Image (a picture, or a plain or rounded panel) and
// Text (a label, plain or with the game's markup). Both sit on an object with a RectTransform and
// draw into its rectangle; draw() runs in the render hook and changes no state
// other than caches.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/render/Geometry.h"
#include "engine/render/Graphics.h"
#include "engine/render/TextCache.h"

namespace engine {

class RectTransform;

struct UiDrawContext {
    Graphics& graphics;
    float alpha = 1.0f;  // product of the CanvasGroup alphas above
};

// A RectTransform's rectangle in view pixels (y down), unturned, and the turn
// to apply about its centre (degrees, clockwise on screen).
struct ViewBox {
    Rect rect;
    float angle = 0.0f;
    float scaleX = 1.0f;  // screen pixels per local unit
    float scaleY = 1.0f;
};
ViewBox viewBoxOf(const RectTransform& rt, int screenHeight);

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
    // Multiplied into color; set by the control that owns this graphic
    // (pressed and disabled looks).
    Color tint;

    virtual void draw(UiDrawContext& ctx) = 0;
    RectTransform* rectTransform() const;
    Color drawColor(float alpha) const { return (color * tint).withAlpha(alpha); }
};

class Image : public CloneableComponent<Image, Graphic> {
public:
    std::string sprite;      // picture name; empty: a panel of `color`
    float cornerRadius = 0;  // panels only, in local units; half the height makes a pill
    bool shaded = false;     // panels only: a soft top-to-bottom light
    bool preserveAspect = false;

    void draw(UiDrawContext& ctx) override;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label. What it shows is set by one of two calls, so every assignment says
// where its text comes from: setText shows the text exactly as given and is
// the one for anything a person typed or the network sent (names, chat lines,
// profiles); setRichText reads the game's own markup (<b>, <color=...>, see
// TextMarkup.h) and takes text from elsewhere only through escapeMarkup().
class Text : public CloneableComponent<Text, Graphic> {
public:
    Text() { raycastTarget = false; }
    float fontSize = 32.0f;  // reference units
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleLeft;
    bool wrap = true;

    void setText(std::string plain);
    void setRichText(std::string markup);
    const std::string& text() const { return text_; }
    bool richText() const { return richText_; }

    void draw(UiDrawContext& ctx) override;

    // Size of the text at fontSize in reference units (no wrapping when
    // maxWidth <= 0), for content fitting.
    Vec2 preferredSize(float maxWidth = 0.0f) const;
    // Width of other text on one line in this label's style, in reference
    // units, trailing spaces included (where a text field puts its caret).
    float widthOf(std::string_view plain) const;
    using Measurer = std::function<std::pair<int, int>(std::string_view, const TextStyle&)>;
    // Installed by the platform; without it sizes are estimated.
    static void setMeasurer(Measurer m);

private:
    std::string text_;
    bool richText_ = false;
    // While the label's size keeps changing (a dialog opening), the raster
    // made at rasterSize_ is drawn scaled instead of a new one each frame.
    int drawnSize_ = 0, drawnWrap_ = 0;
    int rasterSize_ = 0, rasterWrap_ = 0;
    long sizeChangedAt_ = -1000;
};

}  // namespace engine
