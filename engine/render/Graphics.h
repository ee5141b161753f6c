#pragma once
// The drawing context of one display: pictures, fonts and label caches, and
// the view orientation. Everything above draws in view pixels (origin top
// left); in the "landscape-right" orientation the whole view is turned by 180
// degrees on the screen, and pointer positions are mapped back with toView().
//
// Kept frames (set by the platform, window or headless): the draws of a
// frame are written down and put on the screen at present() only when they
// differ from the frame on screen, or a new picture or label was made, or
// the screen was spoiled (redrawAll); a still scene costs no drawing.
// Otherwise every draw goes to the renderer at once.
#include <cstdint>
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

struct SDL_Texture;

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

    // The same draws land elsewhere once the view turns: a kept frame is
    // drawn again.
    void setOrientation(Orientation o) {
        if (o != orientation_) spoiled_ = true;
        orientation_ = o;
    }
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

    // Ends the frame: drops stale label textures and presents. With kept
    // frames, draws and presents only a frame that differs from the last
    // one; returns whether it did.
    bool present();
    long frameCount() const { return frames_; }

    void setKeptFrames(bool on);
    bool keptFrames() const { return kept_; }
    // The next present() draws, whatever the frame holds (the window was
    // uncovered or resized, a screenshot is due).
    void redrawAll() { spoiled_ = true; }
    // Draws the kept frame now, when present() would (for a screenshot
    // taken before it); present() then does not draw it again.
    bool drawKeptFrame();

    // What the last presented frame cost the renderer.
    struct FrameStats {
        long draws = 0;
        // Pixels covered by pictures drawn at more than twice their size in
        // either direction: the software renderer's slowest copy.
        long stretchedPixels = 0;
    };
    const FrameStats& lastFrameStats() const { return lastStats_; }

private:
    struct Draw {
        enum class Kind : std::uint8_t { Clear, Fill, Texture, PushClip, PopClip };
        Kind kind;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        Rect rect;
        Color color;
        float angle = 0.0f;
        Vec2 pivot;
        bool operator==(const Draw&) const = default;
    };
    void play(const Draw& d);
    void clearNow(Color c);
    void fillNow(const Rect& dst, Color c, float angleDeg, Vec2 pivot);
    void drawNow(const TextureRef& t, const Rect& dst, Color tint, float angleDeg, Vec2 pivot);
    void pushClipNow(const Rect& r);
    void popClipNow();
    // A half-turned (or plain) draw of dst about pivot as a plain rectangle
    // of the renderer, or nullopt when the turn is any other angle.
    std::optional<Rect> uprightRect(const Rect& dst, float angleDeg, Vec2 pivot) const;
    Rect mapRect(const Rect& r) const;
    void applyClip();
    long madeTextures() const;

    Display& display_;
    SpriteCache sprites_;
    FontCache fonts_;
    TextCache texts_;
    TexturePtr white_;
    Orientation orientation_ = Orientation::LandscapeLeft;
    std::vector<Rect> clips_;
    long frames_ = 0;
    FrameStats stats_, lastStats_;
    bool kept_ = false;
    bool spoiled_ = true;
    bool keptDrawn_ = false;  // drawKeptFrame() drew this frame already
    long madeAtLastDraw_ = -1;
    std::vector<Draw> frame_, shown_;
};

}  // namespace engine
