#include "engine/render/Graphics.h"

#include <SDL.h>

#include <cmath>

namespace engine {

namespace {

// Whether a turn by `deg` degrees is none, or a half turn, give or take
// rounding.
bool turnIs(float deg, float whole) {
    const float m = std::fmod(std::fabs(deg), 360.0f);
    return std::fabs(m - whole) < 1e-3f || (whole == 0.0f && m > 360.0f - 1e-3f);
}

// The picture flipped in both axes, made once and kept as the texture's user
// data (TextureDeleter frees it with the picture). The software renderer
// makes a turned copy of a picture at every turned draw; black's side of a
// shared device is drawn half turned at every frame, so its pictures are
// flipped once here and then drawn as plain copies. nullptr where the
// renderer cannot draw into a texture.
SDL_Texture* halfTurned(SDL_Renderer* r, SDL_Texture* t) {
    if (auto* kept = static_cast<SDL_Texture*>(SDL_GetTextureUserData(t))) return kept;
    if (!SDL_RenderTargetSupported(r)) return nullptr;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(t, &format, &access, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* turned = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!turned) return nullptr;
    Uint8 cr = 255, cg = 255, cb = 255, ca = 255, dr = 0, dg = 0, db = 0, da = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_GetTextureColorMod(t, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(t, &ca);
    SDL_GetTextureBlendMode(t, &blend);
    SDL_GetTextureScaleMode(t, &scale);
    SDL_GetRenderDrawColor(r, &dr, &dg, &db, &da);
    SDL_Texture* target = SDL_GetRenderTarget(r);
    // A copy of the pixels as they are, alpha included.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    bool ok = SDL_SetRenderTarget(r, turned) == 0;
    if (ok) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        ok = SDL_RenderCopyEx(
                 r, t, nullptr, nullptr, 0.0, nullptr,
                 static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)) == 0;
    }
    SDL_SetRenderTarget(r, target);
    SDL_SetRenderDrawColor(r, dr, dg, db, da);
    SDL_SetTextureColorMod(t, cr, cg, cb);
    SDL_SetTextureAlphaMod(t, ca);
    SDL_SetTextureBlendMode(t, blend);
    if (!ok) {
        SDL_DestroyTexture(turned);
        return nullptr;
    }
    SDL_SetTextureBlendMode(turned, blend);
    SDL_SetTextureScaleMode(turned, scale);
    SDL_SetTextureUserData(t, turned);
    return turned;
}

}  // namespace

std::optional<Orientation> parseOrientation(std::string_view text) {
    if (text == "landscape" || text == "landscape-left") return Orientation::LandscapeLeft;
    if (text == "landscape-right") return Orientation::LandscapeRight;
    return std::nullopt;
}

Graphics::Graphics(Display& display)
    : display_(display), sprites_(display.renderer()), texts_(display.renderer(), fonts_) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        white_.reset(SDL_CreateTextureFromSurface(display.renderer(), s));
        SDL_FreeSurface(s);
        if (white_) SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
    }
}

Graphics::~Graphics() = default;

Vec2 Graphics::toView(Vec2 p) const {
    if (orientation_ == Orientation::LandscapeLeft) return p;
    return {static_cast<float>(width()) - p.x, static_cast<float>(height()) - p.y};
}

Rect Graphics::mapRect(const Rect& r) const {
    if (orientation_ == Orientation::LandscapeLeft) return r;
    return {static_cast<float>(width()) - r.x - r.w, static_cast<float>(height()) - r.y - r.h, r.w,
            r.h};
}

void Graphics::setKeptFrames(bool on) {
    kept_ = on;
    frame_.clear();
    shown_.clear();
    spoiled_ = true;
}

void Graphics::clear(Color c) {
    if (kept_)
        frame_.push_back({Draw::Kind::Clear, nullptr, 0, 0, {}, c, 0.0f, {}});
    else
        clearNow(c);
}

void Graphics::fillRect(const Rect& dst, Color c, float angleDeg, Vec2 pivot) {
    if (kept_)
        frame_.push_back({Draw::Kind::Fill, nullptr, 0, 0, dst, c, angleDeg, pivot});
    else
        fillNow(dst, c, angleDeg, pivot);
}

void Graphics::drawTexture(const TextureRef& t, const Rect& dst, Color tint, float angleDeg,
                           Vec2 pivot) {
    if (kept_)
        frame_.push_back(
            {Draw::Kind::Texture, t.texture, t.width, t.height, dst, tint, angleDeg, pivot});
    else
        drawNow(t, dst, tint, angleDeg, pivot);
}

void Graphics::pushClip(const Rect& r) {
    if (kept_)
        frame_.push_back({Draw::Kind::PushClip, nullptr, 0, 0, r, {}, 0.0f, {}});
    else
        pushClipNow(r);
}

void Graphics::popClip() {
    if (kept_)
        frame_.push_back({Draw::Kind::PopClip, nullptr, 0, 0, {}, {}, 0.0f, {}});
    else
        popClipNow();
}

void Graphics::play(const Draw& d) {
    switch (d.kind) {
        case Draw::Kind::Clear:
            clearNow(d.color);
            break;
        case Draw::Kind::Fill:
            fillNow(d.rect, d.color, d.angle, d.pivot);
            break;
        case Draw::Kind::Texture:
            drawNow({d.texture, d.width, d.height}, d.rect, d.color, d.angle, d.pivot);
            break;
        case Draw::Kind::PushClip:
            pushClipNow(d.rect);
            break;
        case Draw::Kind::PopClip:
            popClipNow();
            break;
    }
}

void Graphics::clearNow(Color c) {
    SDL_Renderer* r = display_.renderer();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
    applyClip();
}

std::optional<Rect> Graphics::uprightRect(const Rect& dst, float angleDeg, Vec2 pivot) const {
    const bool halfTurn = turnIs(angleDeg, 180.0f);
    if (!halfTurn && !turnIs(angleDeg, 0.0f)) return std::nullopt;
    Rect at = mapRect(dst);
    if (halfTurn) {
        // A half turn about a point is the rectangle mirrored through that point.
        const bool turnedView = orientation_ == Orientation::LandscapeRight;
        const float px = turnedView ? 1.0f - pivot.x : pivot.x;
        const float py = turnedView ? 1.0f - pivot.y : pivot.y;
        at.x = 2.0f * (at.x + px * at.w) - at.x - at.w;
        at.y = 2.0f * (at.y + py * at.h) - at.y - at.h;
    }
    return at;
}

void Graphics::fillNow(const Rect& dst, Color c, float angleDeg, Vec2 pivot) {
    if (c.a == 0 || dst.w <= 0.0f || dst.h <= 0.0f) return;
    // An upright rectangle is filled by the renderer itself: the software
    // renderer stretching a tiny white picture over a large area (a dialog's
    // veil over the whole screen) costs tens of milliseconds a frame.
    if (const std::optional<Rect> at = uprightRect(dst, angleDeg, pivot)) {
        SDL_Renderer* r = display_.renderer();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        const SDL_FRect d{at->x, at->y, at->w, at->h};
        SDL_RenderFillRectF(r, &d);
        ++stats_.draws;
        return;
    }
    drawNow({white_.get(), 4, 4}, dst, c, angleDeg, pivot);
}

void Graphics::drawNow(const TextureRef& t, const Rect& dst, Color tint, float angleDeg,
                       Vec2 pivot) {
    if (!t || tint.a == 0 || dst.w <= 0.0f || dst.h <= 0.0f) return;
    ++stats_.draws;
    if (dst.w > 2.0f * static_cast<float>(t.width) || dst.h > 2.0f * static_cast<float>(t.height))
        stats_.stretchedPixels += static_cast<long>(dst.w * dst.h);
    SDL_Renderer* r = display_.renderer();
    SDL_SetTextureColorMod(t.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t.texture, tint.a);
    const Rect m = mapRect(dst);
    const SDL_FRect d{m.x, m.y, m.w, m.h};
    if (orientation_ == Orientation::LandscapeLeft && angleDeg == 0.0f) {
        SDL_RenderCopyF(r, t.texture, nullptr, &d);
        return;
    }
    // A half turn about a point is the picture flipped in both axes, in its
    // rectangle mirrored through that point; the view turned as a whole
    // flips every picture once more.
    const bool turnedView = orientation_ == Orientation::LandscapeRight;
    if (const std::optional<Rect> up = uprightRect(dst, angleDeg, pivot)) {
        const bool halfTurn = turnIs(angleDeg, 180.0f);
        const SDL_FRect at{up->x, up->y, up->w, up->h};
        if (halfTurn == turnedView) {
            SDL_RenderCopyF(r, t.texture, nullptr, &at);
            return;
        }
        if (SDL_Texture* flipped = halfTurned(r, t.texture)) {
            SDL_SetTextureColorMod(flipped, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(flipped, tint.a);
            SDL_RenderCopyF(r, flipped, nullptr, &at);
            return;
        }
    }
    // Turning the view by 180 degrees is flipping the picture in both axes
    // inside its mirrored rectangle, with the pivot mirrored too.
    SDL_FPoint centre{pivot.x * dst.w, pivot.y * dst.h};
    int flip = SDL_FLIP_NONE;
    if (orientation_ == Orientation::LandscapeRight) {
        flip = SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
        centre = {(1.0f - pivot.x) * dst.w, (1.0f - pivot.y) * dst.h};
    }
    SDL_RenderCopyExF(r, t.texture, nullptr, &d, angleDeg, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void Graphics::pushClipNow(const Rect& rect) {
    Rect c = rect;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        const float x0 = std::max(o.x, c.x), y0 = std::max(o.y, c.y);
        const float x1 = std::min(o.x + o.w, c.x + c.w), y1 = std::min(o.y + o.h, c.y + c.h);
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    applyClip();
}

void Graphics::popClipNow() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void Graphics::applyClip() {
    SDL_Renderer* r = display_.renderer();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(r, nullptr);
        return;
    }
    const Rect m = mapRect(clips_.back());
    const SDL_Rect c{static_cast<int>(std::floor(m.x)), static_cast<int>(std::floor(m.y)),
                     static_cast<int>(std::ceil(m.w)), static_cast<int>(std::ceil(m.h))};
    // An empty SDL clip rectangle means "no clipping"; keep one pixel off-screen instead.
    if (c.w <= 0 || c.h <= 0) {
        const SDL_Rect none{-2, -2, 1, 1};
        SDL_RenderSetClipRect(r, &none);
        return;
    }
    SDL_RenderSetClipRect(r, &c);
}

long Graphics::madeTextures() const {
    return static_cast<long>(sprites_.rasterisedCount()) + texts_.rasterisedCount();
}

bool Graphics::drawKeptFrame() {
    if (!kept_ || keptDrawn_) return keptDrawn_;
    // A picture or label made this frame may sit where an old one was freed,
    // under the same address: draw again rather than trust the list.
    const long made = madeTextures();
    if (!spoiled_ && made == madeAtLastDraw_ && frame_ == shown_) return false;
    for (const Draw& d : frame_) play(d);
    clips_.clear();
    applyClip();
    spoiled_ = false;
    madeAtLastDraw_ = made;
    keptDrawn_ = true;
    return true;
}

bool Graphics::present() {
    bool drawn = true;
    if (kept_) {
        drawn = drawKeptFrame();
        keptDrawn_ = false;
        std::swap(frame_, shown_);
        frame_.clear();
    } else {
        clips_.clear();
        applyClip();
    }
    texts_.endFrame();
    sprites_.endFrame();
    if (drawn) {
        display_.present();
        lastStats_ = stats_;
    }
    stats_ = {};
    ++frames_;
    return drawn;
}

}  // namespace engine
