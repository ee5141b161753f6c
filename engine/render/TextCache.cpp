/*
 * Turns styled text into SDL textures and keeps them for reuse under a key built from the text and
 * its style. On a miss, get() places the words with layout(), draws the runs onto one surface with
 * blit() and uploads that as a texture. Both steps take their fonts from the same FontCache at the
 * same pixel size, so the measured widths fit the drawn glyphs. get() stamps entries with the
 * frame counter that endFrame() advances, and endFrame() drops the stale ones.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

namespace engine {
namespace {

class FontMetrics final : public TextMetrics {
public:
    FontMetrics(TTF_Font* regular, TTF_Font* bold) : regular_(regular), bold_(bold) {}
    int width(std::string_view utf8, bool bold) const override {
        int w = 0, h = 0;
        // The view need not end in a null character, which SDL_ttf expects, hence the copy.
        const std::string s(utf8);
        TTF_SizeUTF8(bold ? bold_ : regular_, s.c_str(), &w, &h);
        return w;
    }
    int height() const override { return TTF_FontHeight(regular_); }
    int lineSkip() const override { return TTF_FontLineSkip(regular_); }

private:
    TTF_Font* regular_;
    TTF_Font* bold_;
};

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontCache& fonts)
    : renderer_(renderer), fonts_(fonts) {}
TextCache::~TextCache() = default;

void TextCache::clear() {
    entries_.clear();
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    // The sweep runs every 60th frame, so an entry can outlive the limit a little: last used at
    // frame 0, it stays at 300 (not above kKeepFrames) and goes at 360. Its texture goes too, and
    // any TextureRef to it then dangles.
    std::erase_if(entries_,
                  [this](const auto& kv) { return frame_ - kv.second.lastFrame > kKeepFrames; });
}

TextLayout TextCache::layout(std::string_view text, const TextStyle& style) {
    TTF_Font* regular = fonts_.font(style.pixelSize, false);
    if (!regular) return {};
    TTF_Font* bold = fonts_.font(style.pixelSize, true);
    return layoutText(text, style, FontMetrics(regular, bold ? bold : regular));
}

SDL_Surface* TextCache::blit(const TextLayout& layout, const TextStyle& style) {
    if (layout.width <= 0 || layout.height <= 0) return nullptr;
    TTF_Font* regular = fonts_.font(style.pixelSize, false);
    TTF_Font* bold = fonts_.font(style.pixelSize, true);
    // The same fallback as in layout(), so bold runs are drawn in the font they were measured
    // with.
    if (!bold) bold = regular;
    if (!regular) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    for (const auto& line : layout.lines) {
        for (const auto& run : line.runs) {
            if (run.text.empty()) continue;
            const SDL_Color c{run.color.r, run.color.g, run.color.b, run.color.a};
            SDL_Surface* s = TTF_RenderUTF8_Blended(run.bold ? bold : regular, run.text.c_str(), c);
            if (!s) continue;
            // Copies colour and alpha unchanged onto the transparent surface. Blending here would
            // already scale the colour by alpha, and drawing the texture would do it again,
            // darkening the glyph edges.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{line.x + run.x, line.y, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &dst);
            SDL_FreeSurface(s);
        }
    }
    return out;
}

std::pair<int, int> TextCache::measure(std::string_view text, const TextStyle& style) {
    const TextLayout l = layout(text, style);
    return {l.width, l.height};
}

TextureRef TextCache::get(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    std::string key;
    key.reserve(text.size() + 32);
    key.append(text);
    key += '\x1f';
    // "Hi" at size 32, regular, plain, left, unwrapped, opaque white ends in "32rp00/4294967295"
    // after the separator.
    key += std::to_string(style.pixelSize);
    key += style.bold ? 'b' : 'r';
    key += style.markup ? 'm' : 'p';
    key += static_cast<char>('0' + static_cast<int>(style.align));
    key += std::to_string(style.wrapWidth);
    // Two numbers in a row need a mark between them, or wrap 1 with one colour
    // and wrap 14 with another can spell the same key.
    key += '/';
    const std::uint32_t rgba = (std::uint32_t(style.color.r) << 24) |
                               (std::uint32_t(style.color.g) << 16) |
                               (std::uint32_t(style.color.b) << 8) | style.color.a;
    key += std::to_string(rgba);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastFrame = frame_;
        return {it->second.texture.get(), it->second.w, it->second.h};
    }
    SDL_Surface* s = blit(layout(text, style), style);
    // Stored even when no texture came out, so a label that fails is not laid out again on each
    // call.
    Entry e;
    e.lastFrame = frame_;
    if (s) {
        e.texture.reset(SDL_CreateTextureFromSurface(renderer_, s));
        e.w = s->w;
        e.h = s->h;
        SDL_FreeSurface(s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    }
    ++rasterised_;
    TextureRef ref{e.texture.get(), e.w, e.h};
    entries_[std::move(key)] = std::move(e);
    return ref;
}

}  // namespace engine
