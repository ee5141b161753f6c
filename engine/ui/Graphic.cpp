#include "engine/ui/Graphic.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TextMarkup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {
// Empty until setMeasurer installs one, which measure() tests for; passing in an empty one brings
// the estimate back.
Text::Measurer& measurer() {
    static Text::Measurer m;
    return m;
}

std::string hexByte(int v) {
    static const char* h = "0123456789abcdef";
    return {h[(v >> 4) & 15], h[v & 15]};
}
}  // namespace

// The lengths of the transformed axes give the scale, so turning the object does not change w and
// h. World y points up and view y down: a centre at y 200 on a 1080-pixel screen lands at 880, and
// the angle changes sign for the same reason.
ViewBox viewBoxOf(const RectTransform& rt, int screenHeight) {
    const Affine m = rt.localToWorld();
    const Rect r = rt.localRect();
    const Vec2 c = m.apply(r.center());
    ViewBox v;
    v.scaleX = std::sqrt(m.a * m.a + m.b * m.b);
    v.scaleY = std::sqrt(m.c * m.c + m.d * m.d);
    const float w = r.w * v.scaleX, h = r.h * v.scaleY;
    const float vy = static_cast<float>(screenHeight) - c.y;
    v.rect = {c.x - w * 0.5f, vy - h * 0.5f, w, h};
    v.angle = -std::atan2(m.b, m.a) * 180.0f / std::numbers::pi_v<float>;
    return v;
}

RectTransform* Graphic::rectTransform() const {
    return attached() ? gameObject().getComponent<RectTransform>() : nullptr;
}

namespace {
// A panel's corner radius is named in 1/4096 of its height.
constexpr float kShareUnits = 4096.0f;
// A label whose size changed again within this many frames is in a tween.
constexpr long kTweenFrames = 30;
}  // namespace

void Image::draw(UiDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const ViewBox box = viewBoxOf(*rt, ctx.graphics.height());
    const Color c = drawColor(ctx.alpha);
    if (c.a == 0 || box.rect.w < 0.5f || box.rect.h < 0.5f) return;
    if (!sprite.empty()) {
        Rect dst = box.rect;
        auto& sprites = ctx.graphics.sprites();
        if (preserveAspect) {
            const auto [nw, nh] = sprites.naturalSize(sprite);
            if (nw > 0 && nh > 0) {
                const float k = std::min(dst.w / nw, dst.h / nh);
                const float w = nw * k, h = nh * k;
                dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
            }
        }
        const TextureRef t = sprites.get(sprite, static_cast<int>(std::lround(dst.w)),
                                         static_cast<int>(std::lround(dst.h)), this);
        ctx.graphics.drawTexture(t, dst, c, box.angle);
        return;
    }
    if (cornerRadius <= 0.0f && !shaded) {
        ctx.graphics.fillRect(box.rect, c, box.angle);
        return;
    }
    // A rounded or shaded panel: white SVG rasterised at the drawn pixel size
    // so corners stay round at any size; the colour tints it.
    const int w = std::max(1, static_cast<int>(std::lround(box.rect.w)));
    const int h = std::max(1, static_cast<int>(std::lround(box.rect.h)));
    // The corner as a share of the height names the picture: taken before
    // rounding to pixels, it stays the same while the panel is scaled (a
    // dialog opening), so a tween finds its rasters again instead of making
    // a new picture at every frame.
    const float r = std::min(cornerRadius * box.scaleY, std::min(box.rect.w, box.rect.h) * 0.5f);
    const long share = std::lround(r * kShareUnits / box.rect.h);
    const bool shade = shaded;
    auto makeSvg = [share, shade](int pw, int ph) {
        const std::string ws = std::to_string(pw), hs = std::to_string(ph);
        const std::string rs =
            std::to_string(static_cast<float>(share) * static_cast<float>(ph) / kShareUnits);
        std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + ws + "' height='" +
                          hs + "' viewBox='0 0 " + ws + " " + hs + "'>";
        std::string fill = "#ffffff";
        if (shade) {
            svg +=
                "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
                "<stop offset='0' stop-color='#ffffff'/><stop offset='1' stop-color='#" +
                hexByte(214) + hexByte(214) + hexByte(214) + "'/></linearGradient></defs>";
            fill = "url(#g)";
        }
        svg += "<rect x='0' y='0' width='" + ws + "' height='" + hs + "' rx='" + rs + "' ry='" +
               rs + "' fill='" + fill + "'/></svg>";
        return svg;
    };
    const std::string key = std::string(shaded ? "panel-s" : "panel") + std::to_string(share);
    const TextureRef t = ctx.graphics.sprites().generated(key, makeSvg, w, h, this);
    ctx.graphics.drawTexture(t, box.rect, c, box.angle);
}

// Text and flag change together; a stale flag would have typed text read as markup.
void Text::setText(std::string plain) {
    text_ = std::move(plain);
    richText_ = false;
}

void Text::setRichText(std::string markup) {
    text_ = std::move(markup);
    richText_ = true;
}

void Text::setMeasurer(Measurer m) {
    measurer() = std::move(m);
}

namespace {
Vec2 measure(std::string_view text, float fontSize, bool bold, bool markup, float maxWidth) {
    TextStyle style;
    style.pixelSize = static_cast<int>(std::lround(fontSize));
    style.bold = bold;
    style.markup = markup;
    style.wrapWidth = maxWidth > 0 ? static_cast<int>(maxWidth) : 0;
    if (measurer()) {
        const auto [w, h] = measurer()(text, style);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // Rough DejaVu proportions when no font is at hand: one advance per
    // character, accents and other marks taking none.
    const std::string shown = markup ? stripMarkup(std::string(text)) : std::string(text);
    // Ten characters at size 20 come to 120; with maxWidth 50 that is three lines, 50 wide and
    // 70.2 high. Empty text still gets one line's height.
    float w = static_cast<float>(utf8::characterCount(shown)) * fontSize * 0.6f;
    float lines = 1.0f;
    if (maxWidth > 0 && w > maxWidth) {
        lines = std::ceil(w / maxWidth);
        w = maxWidth;
    }
    return {w, lines * fontSize * 1.17f};
}
}  // namespace

Vec2 Text::preferredSize(float maxWidth) const {
    return measure(text_, fontSize, bold, richText_, maxWidth);
}

float Text::widthOf(std::string_view plain) const {
    if (plain.empty()) return 0.0f;
    // A laid-out line drops its trailing spaces, but a caret after a space
    // stands past it: measure up to a mark that ends the line, less the mark.
    if (plain.back() == ' ' || plain.back() == '\t') {
        const std::string marked = std::string(plain) + "x";
        return measure(marked, fontSize, bold, false, 0.0f).x -
               measure("x", fontSize, bold, false, 0.0f).x;
    }
    return measure(plain, fontSize, bold, false, 0.0f).x;
}

void Text::draw(UiDrawContext& ctx) {
    if (text_.empty()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const ViewBox box = viewBoxOf(*rt, ctx.graphics.height());
    const Color c = drawColor(1.0f);
    if (c.a == 0 || ctx.alpha <= 0.0f) return;
    TextStyle style;
    const int size = std::max(4, static_cast<int>(std::lround(fontSize * box.scaleY)));
    const int wrapWidth = wrap ? std::max(1, static_cast<int>(box.rect.w)) : 0;
    const long frame = ctx.graphics.frameCount();
    bool tween = false;
    if (size != drawnSize_ || wrapWidth != drawnWrap_) {
        tween = drawnSize_ != 0 && frame - sizeChangedAt_ < kTweenFrames && rasterSize_ > 0 &&
                size * 3 <= rasterSize_ * 4 && rasterSize_ * 3 <= size * 4;
        drawnSize_ = size;
        drawnWrap_ = wrapWidth;
        sizeChangedAt_ = frame;
    }
    if (!tween) {
        rasterSize_ = size;
        rasterWrap_ = wrapWidth;
    }
    // The raster's size against the drawn one: 1 but in a tween.
    const float k = static_cast<float>(size) / static_cast<float>(rasterSize_);
    style.pixelSize = rasterSize_;
    style.color = c;
    style.bold = bold;
    style.markup = richText_;
    const int col = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    style.align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
    style.wrapWidth = rasterWrap_;
    const TextureRef t = ctx.graphics.texts().get(text_, style);
    if (!t) {
        // No font: a visible box where the label should be.
        if (ctx.graphics.fonts().font(style.pixelSize, false) == nullptr)
            ctx.graphics.fillRect(box.rect, Color{255, 0, 255, 90}, box.angle);
        return;
    }
    const float w = static_cast<float>(t.width) * k, h = static_cast<float>(t.height) * k;
    const Rect& r = box.rect;
    const float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
    const float y = row == 0 ? r.y : row == 1 ? r.y + (r.h - h) * 0.5f : r.y + r.h - h;
    const Rect dst{std::round(x), std::round(y), k == 1.0f ? w : std::round(w),
                   k == 1.0f ? h : std::round(h)};
    const Vec2 centre = r.center();
    const Vec2 pivot{(centre.x - dst.x) / w, (centre.y - dst.y) / h};
    ctx.graphics.drawTexture(t, dst, Color{255, 255, 255, 255}.withAlpha(ctx.alpha), box.angle,
                             pivot);
}

}  // namespace engine
