#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TextMarkup.h"

namespace engine {
namespace {

struct Token {
    std::string text;
    Color color;
    bool bold = false;
    enum Kind { Word, Space, Newline } kind = Word;
};

struct Segment {
    std::string text;
    Color color;
    bool bold = false;
    int x = 0;
    int w = 0;
};

struct Line {
    std::vector<Segment> segments;
    int width = 0;
};

std::vector<Token> tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> out;
    for (const auto& run : runs) {
        std::size_t i = 0;
        const std::string& s = run.text;
        while (i < s.size()) {
            Token t;
            t.color = run.color;
            t.bold = run.bold;
            if (s[i] == '\n') {
                t.kind = Token::Newline;
                ++i;
            } else if (s[i] == '\r') {
                ++i;
                continue;
            } else if (s[i] == ' ' || s[i] == '\t') {
                t.kind = Token::Space;
                std::size_t j = i;
                while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
                t.text.assign(j - i, ' ');
                i = j;
            } else {
                std::size_t j = i;
                while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r')
                    ++j;
                t.text = s.substr(i, j - i);
                i = j;
            }
            out.push_back(std::move(t));
        }
    }
    return out;
}

int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (!f || s.empty()) return 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

// Length in bytes of the UTF-8 sequence starting with byte c.
std::size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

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
    std::erase_if(entries_,
                  [this](const auto& kv) { return frame_ - kv.second.lastFrame > kKeepFrames; });
}

SDL_Surface* TextCache::rasterise(std::string_view text, const TextStyle& style, bool measureOnly,
                                  int* outW, int* outH) {
    *outW = 0;
    *outH = 0;
    TTF_Font* regular = fonts_.font(style.pixelSize, false);
    TTF_Font* bold = fonts_.font(style.pixelSize, true);
    if (!bold) bold = regular;
    if (!regular) return nullptr;
    auto fontFor = [&](bool b) { return b ? bold : regular; };

    const std::vector<TextRun> runs =
        style.markup ? parseMarkup(text, style.color, style.bold)
                     : std::vector<TextRun>{{std::string(text), style.color, style.bold}};
    std::vector<Line> lines(1);
    auto place = [&](const std::string& piece, const Token& t, int w) {
        Line& line = lines.back();
        if (!line.segments.empty() && line.segments.back().color == t.color &&
            line.segments.back().bold == t.bold) {
            line.segments.back().text += piece;
            line.segments.back().w += w;
        } else {
            line.segments.push_back({piece, t.color, t.bold, line.width, w});
        }
        line.width += w;
    };
    auto trimTrailingSpaces = [&](Line& line) {
        while (!line.segments.empty()) {
            Segment& s = line.segments.back();
            std::size_t n = s.text.size();
            while (n > 0 && s.text[n - 1] == ' ') --n;
            if (n == s.text.size()) break;
            s.text.resize(n);
            const int newW = textWidth(fontFor(s.bold), s.text);
            line.width -= s.w - newW;
            s.w = newW;
            if (!s.text.empty()) break;
            line.segments.pop_back();
        }
    };
    const int wrap = style.wrapWidth;
    for (const Token& t : tokenize(runs)) {
        if (t.kind == Token::Newline) {
            trimTrailingSpaces(lines.back());
            lines.emplace_back();
            continue;
        }
        TTF_Font* f = fontFor(t.bold);
        const int w = textWidth(f, t.text);
        if (t.kind == Token::Space) {
            if (wrap > 0 && lines.back().segments.empty() && lines.size() > 1) continue;
            place(t.text, t, w);
            continue;
        }
        if (wrap > 0 && lines.back().width + w > wrap && !lines.back().segments.empty()) {
            trimTrailingSpaces(lines.back());
            lines.emplace_back();
        }
        if (wrap > 0 && w > wrap) {
            // A word wider than the label is broken between characters rather
            // than cut off.
            std::string chunk;
            std::size_t i = 0;
            while (i < t.text.size()) {
                const std::size_t n = utf8Length(static_cast<unsigned char>(t.text[i]));
                const std::string next = chunk + t.text.substr(i, n);
                if (!chunk.empty() && lines.back().width + textWidth(f, next) > wrap) {
                    place(chunk, t, textWidth(f, chunk));
                    lines.emplace_back();
                    chunk = t.text.substr(i, n);
                } else {
                    chunk = next;
                }
                i += n;
            }
            if (!chunk.empty()) place(chunk, t, textWidth(f, chunk));
            continue;
        }
        place(t.text, t, w);
    }
    trimTrailingSpaces(lines.back());

    // Words were measured one by one; a run measured whole can be a pixel or
    // two wider (kerning, rounding), so lay each line out again from the
    // merged runs before sizing the surface.
    for (auto& line : lines) {
        int x = 0;
        for (auto& seg : line.segments) {
            seg.x = x;
            seg.w = textWidth(fontFor(seg.bold), seg.text);
            x += seg.w;
        }
        line.width = x;
    }
    const int skip = TTF_FontLineSkip(regular);
    const int height = std::max(TTF_FontHeight(regular), skip * static_cast<int>(lines.size()));
    int width = 0;
    for (const auto& l : lines) width = std::max(width, l.width);
    *outW = width;
    *outH = height;
    if (measureOnly || width <= 0) return nullptr;

    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    int y = 0;
    for (const auto& line : lines) {
        int offset = 0;
        if (style.align == TextAlign::Center) offset = (width - line.width) / 2;
        if (style.align == TextAlign::Right) offset = width - line.width;
        for (const auto& seg : line.segments) {
            if (seg.text.empty()) continue;
            SDL_Color c{seg.color.r, seg.color.g, seg.color.b, seg.color.a};
            SDL_Surface* s = TTF_RenderUTF8_Blended(fontFor(seg.bold), seg.text.c_str(), c);
            if (!s) continue;
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{offset + seg.x, y, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &dst);
            SDL_FreeSurface(s);
        }
        y += skip;
    }
    return out;
}

std::pair<int, int> TextCache::measure(std::string_view text, const TextStyle& style) {
    int w = 0, h = 0;
    rasterise(text, style, true, &w, &h);
    return {w, h};
}

TextureRef TextCache::get(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    std::string key;
    key.reserve(text.size() + 32);
    key.append(text);
    key += '\x1f';
    key += std::to_string(style.pixelSize);
    key += style.bold ? 'b' : 'r';
    key += style.markup ? 'm' : 'p';
    key += static_cast<char>('0' + static_cast<int>(style.align));
    key += std::to_string(style.wrapWidth);
    const std::uint32_t rgba = (std::uint32_t(style.color.r) << 24) |
                               (std::uint32_t(style.color.g) << 16) |
                               (std::uint32_t(style.color.b) << 8) | style.color.a;
    key += std::to_string(rgba);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastFrame = frame_;
        return {it->second.texture.get(), it->second.w, it->second.h};
    }
    int w = 0, h = 0;
    SDL_Surface* s = rasterise(text, style, false, &w, &h);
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
