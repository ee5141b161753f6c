#pragma once
// Rasterised labels. A label is rasterised once per distinct (text, style) and
// reused while it stays unchanged; entries not drawn for a while are dropped so
// changing texts (timers, chat) don't pile up.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/FontCache.h"
#include "engine/render/Geometry.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, FontCache& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Empty ref for empty text or a missing font.
    TextureRef get(std::string_view text, const TextStyle& style);
    // Layout size without drawing (for content-size fitting).
    std::pair<int, int> measure(std::string_view text, const TextStyle& style);
    // Where every run of the label goes; empty (no lines) without a font.
    TextLayout layout(std::string_view text, const TextStyle& style);

    // Called once per frame; drops entries unused for kKeepFrames frames.
    void endFrame();
    void clear();
    int rasterisedCount() const { return rasterised_; }
    std::size_t size() const { return entries_.size(); }

    static constexpr int kKeepFrames = 300;

private:
    // The laid-out label drawn into a new surface; null when it has no area.
    SDL_Surface* blit(const TextLayout& layout, const TextStyle& style);

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    struct Entry {
        TexturePtr texture;
        int w = 0;
        int h = 0;
        long lastFrame = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    long frame_ = 0;
    int rasterised_ = 0;
};

}  // namespace engine
