#pragma once
// The drawing context of one display: pictures, fonts and label caches, and
// the view orientation. Everything above draws in view pixels (origin top
// left); in the "landscape-right" orientation the whole view is turned by 180
// degrees on the screen, and pointer positions are mapped back with toView().
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/Display.h"
#include "engine/render/FontCache.h"
#include "engine/render/Geometry.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TextCache.h"
#include "engine/render/Texture.h"

namespace engine {

enum class Orientation { LandscapeLeft, LandscapeRight };

// "landscape" / "landscape-left" and "landscape-right"; nullopt otherwise.
std::optional<Orientation> parseOrientation(std::string_view text);

class Graphics {
public:
    explicit Graphics(Display& display);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Display& display() { return display_; }
    SpriteCache& sprites() { return sprites_; }
    FontCache& fonts() { return fonts_; }
    TextCache& texts() { return texts_; }

    // View size in pixels.
    int width() const { return display_.pixelWidth(); }
    int height() const { return display_.pixelHeight(); }

    void setOrientation(Orientation o) { orientation_ = o; }
    Orientation orientation() const { return orientation_; }
    // Screen pixels to view pixels and back; the same mapping both ways.
    Vec2 toView(Vec2 screenPixel) const;
    Vec2 toScreen(Vec2 viewPixel) const { return toView(viewPixel); }

    void clear(Color c);
    // angleDeg turns clockwise about pivot, given as a fraction of dst (0.5,0.5 = centre).
    void fillRect(const Rect& dst, Color c, float angleDeg = 0.0f, Vec2 pivot = {0.5f, 0.5f});
    void drawTexture(const TextureRef& t, const Rect& dst, Color tint, float angleDeg = 0.0f,
                     Vec2 pivot = {0.5f, 0.5f});
    // Clip rectangles nest (intersect); pop restores the enclosing one.
    void pushClip(const Rect& r);
    void popClip();

    // Ends the frame: drops stale label textures and presents.
    void present();
    long frameCount() const { return frames_; }

private:
    Rect mapRect(const Rect& r) const;
    void applyClip();

    Display& display_;
    SpriteCache sprites_;
    FontCache fonts_;
    TextCache texts_;
    TexturePtr white_;
    Orientation orientation_ = Orientation::LandscapeLeft;
    std::vector<Rect> clips_;
    long frames_ = 0;
};

}  // namespace engine
