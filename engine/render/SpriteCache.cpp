#include "engine/render/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

void TextureDeleter::operator()(SDL_Texture* t) const {
    if (!t) return;
    // The picture's half-turned copy, when Graphics made one, goes with it.
    if (auto* turned = static_cast<SDL_Texture*>(SDL_GetTextureUserData(t)))
        SDL_DestroyTexture(turned);
    SDL_DestroyTexture(t);
}

namespace {

constexpr int kMaxRasterSide = SpriteCache::kMaxRasterSide;

// Size steps keep a tweened picture from being rasterised at every frame.
int stepUp(int v) {
    if (v <= 0) return 0;
    const int step = v <= 256 ? 16 : 64;
    return std::min(kMaxRasterSide, (v + step - 1) / step * step);
}

bool readFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

TexturePtr toTexture(SDL_Renderer* r, SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return TexturePtr(t);
}

// The size an SVG declares on its root element, in pixels at 96 dpi: width
// and height, where one is missing or relative the view box's. Read from the
// text alone, so a file that claims a huge size costs nothing to look at.
// Returns false when there is no root <svg> element or no usable size.
bool svgDeclaredSize(const std::string& text, double& width, double& height) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    // Prolog: XML declaration, processing instructions, comments, doctype.
    for (;;) {
        skipSpace();
        if (text.compare(i, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", i + 4);
            if (end == std::string::npos) return false;
            i = end + 3;
        } else if (text.compare(i, 2, "<?") == 0) {
            const std::size_t end = text.find("?>", i + 2);
            if (end == std::string::npos) return false;
            i = end + 2;
        } else if (text.compare(i, 2, "<!") == 0) {
            const std::size_t end = text.find('>', i + 2);
            if (end == std::string::npos) return false;
            i = end + 1;
        } else {
            break;
        }
    }
    if (text.compare(i, 4, "<svg") != 0) return false;
    i += 4;
    if (i >= n ||
        !(std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '>' || text[i] == '/'))
        return false;
    std::string w, h, viewBox;
    for (;;) {
        skipSpace();
        if (i >= n) return false;  // the root tag never ends
        if (text[i] == '>' || text[i] == '/') break;
        const std::size_t nameStart = i;
        while (i < n && text[i] != '=' && text[i] != '>' &&
               !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::string attr = text.substr(nameStart, i - nameStart);
        skipSpace();
        if (i >= n || text[i] != '=') continue;  // an attribute without a value
        ++i;
        skipSpace();
        if (i >= n || (text[i] != '"' && text[i] != '\'')) return false;
        const char quote = text[i++];
        const std::size_t end = text.find(quote, i);
        if (end == std::string::npos) return false;
        const std::string value = text.substr(i, end - i);
        i = end + 1;
        if (attr == "width")
            w = value;
        else if (attr == "height")
            h = value;
        else if (attr == "viewBox")
            viewBox = value;
    }
    // A length in pixels; 0 when it is missing, relative or not a number.
    auto length = [](const std::string& v) {
        const char* begin = v.c_str();
        char* end = nullptr;
        const double x = std::strtod(begin, &end);
        if (end == begin || !std::isfinite(x)) return 0.0;
        std::string unit(end);
        while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back())))
            unit.pop_back();
        if (unit.empty() || unit == "px") return x;
        if (unit == "pt") return x / 72.0 * 96.0;
        if (unit == "pc") return x / 6.0 * 96.0;
        if (unit == "mm") return x / 25.4 * 96.0;
        if (unit == "cm") return x / 2.54 * 96.0;
        if (unit == "in") return x * 96.0;
        return 0.0;  // percentages and font-relative units have nothing to refer to here
    };
    width = length(w);
    height = length(h);
    if (width <= 0 || height <= 0) {
        std::string box = viewBox;
        std::replace(box.begin(), box.end(), ',', ' ');
        std::istringstream in(box);
        double minX = 0, minY = 0, vw = 0, vh = 0;
        if (in >> minX >> minY >> vw >> vh) {
            if (width <= 0 && std::isfinite(vw)) width = vw;
            if (height <= 0 && std::isfinite(vh)) height = vh;
        }
    }
    return width > 0 && height > 0;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}
SpriteCache::~SpriteCache() = default;

void SpriteCache::addSearchFolder(const std::filesystem::path& folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
    folders_.push_back(folder);
    // A picture that was missing may be found in the new folder.
    std::erase_if(sources_, [](const auto& kv) { return kv.second.missing; });
}

void SpriteCache::setRasterScale(float scale) {
    scale = std::clamp(scale, 0.25f, 2.0f);
    if (scale == rasterScale_) return;
    rasterScale_ = scale;
    // PNG textures do not depend on the raster scale and are never made again.
    std::erase_if(textures_, [](const auto& kv) { return !kv.second.pinned; });
}

void SpriteCache::clear() {
    textures_.clear();
    sources_.clear();
    loggedFailures_.clear();
}

TextureRef SpriteCache::useOrPlaceholder(Entry& e) {
    const TextureRef t = use(e);
    return t.texture ? t : placeholder();
}

SpriteCache::Source& SpriteCache::source(const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source src;
    src.missing = true;
    // A name is a file name without extension: no folders, no parent steps.
    const bool nameOk = !name.empty() && name.find('/') == std::string::npos &&
                        name.find('\\') == std::string::npos && name != "." && name != "..";
    if (nameOk) {
        for (const auto& folder : folders_) {
            for (const char* ext : {".svg", ".png"}) {
                const auto p = folder / (name + ext);
                std::error_code ec;
                if (!std::filesystem::is_regular_file(p, ec)) continue;
                src.path = p;
                src.svg = std::string(ext) == ".svg";
                break;
            }
            if (!src.path.empty()) break;
        }
    }
    if (src.path.empty()) {
        Log::error("Sprite not found: \"" + name + "\"");
    } else if (src.svg) {
        if (!readFile(src.path, src.bytes)) {
            Log::error("Cannot read sprite " + src.path.string());
        } else {
            double w = 0, h = 0;
            if (!svgDeclaredSize(src.bytes, w, h)) {
                Log::error("Damaged sprite " + src.path.string() +
                           ": no <svg> root element with a size");
            } else {
                w = std::ceil(w);
                h = std::ceil(h);
                const double longest = std::max(w, h);
                if (longest > kMaxRasterSide) {
                    // Keep the shape within the raster bound.
                    const double k = kMaxRasterSide / longest;
                    Log::warning("Sprite " + src.path.string() + " declares a size of " +
                                 std::to_string(static_cast<long long>(std::min(w, 1e15))) + " x " +
                                 std::to_string(static_cast<long long>(std::min(h, 1e15))) +
                                 "; drawn at most " + std::to_string(kMaxRasterSide) +
                                 " pixels a side");
                    w = std::clamp(std::round(w * k), 1.0, double(kMaxRasterSide));
                    h = std::clamp(std::round(h * k), 1.0, double(kMaxRasterSide));
                }
                src.naturalW = static_cast<int>(w);
                src.naturalH = static_cast<int>(h);
                src.missing = false;
            }
        }
    } else {
        SDL_Surface* s = IMG_Load(src.path.string().c_str());
        if (!s) {
            Log::error("Damaged sprite " + src.path.string() + ": " + IMG_GetError());
        } else {
            src.naturalW = s->w;
            src.naturalH = s->h;
            src.missing = false;
            Entry e;
            e.w = s->w;
            e.h = s->h;
            e.texture = toTexture(renderer_, s);
            e.pinned = true;
            ++rasterised_;
            textures_[name] = std::move(e);
        }
    }
    return sources_.emplace(name, std::move(src)).first->second;
}

TextureRef SpriteCache::placeholder() {
    if (!placeholder_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                px[y * (s->pitch / 4) + x] = ((x / 8 + y / 8) % 2 == 0) ? 0xFFFF00FFu : 0xFF202020u;
        placeholder_ = toTexture(renderer_, s);
    }
    return {placeholder_.get(), 32, 32};
}

std::pair<int, int> SpriteCache::naturalSize(const std::string& name) {
    const Source& s = source(name);
    if (s.missing) return {0, 0};
    return {s.naturalW, s.naturalH};
}

bool SpriteCache::exists(const std::string& name) {
    return !source(name).missing;
}
bool SpriteCache::isMissing(const std::string& name) {
    return source(name).missing;
}

TextureRef SpriteCache::get(const std::string& name, int pixelWidth, int pixelHeight,
                            const void* owner) {
    Source& src = source(name);
    if (src.missing) return placeholder();
    if (!src.svg) {
        auto it = textures_.find(name);
        if (it == textures_.end() || !it->second.texture) return placeholder();
        return use(it->second);
    }
    int w = pixelWidth > 0 ? pixelWidth : src.naturalW;
    int h = pixelHeight > 0 ? pixelHeight : src.naturalH;
    w = std::min(kMaxRasterSide, static_cast<int>(std::ceil(static_cast<float>(w) * rasterScale_)));
    h = std::min(kMaxRasterSide, static_cast<int>(std::ceil(static_cast<float>(h) * rasterScale_)));
    if (w <= 0 || h <= 0) return placeholder();
    return sized(
        name, w, h, owner,
        [&](int, int) { return std::string_view(src.bytes.data(), src.bytes.size()); },
        [&] { return "sprite " + src.path.string(); });
}

TextureRef SpriteCache::generated(const std::string& key,
                                  const std::function<std::string(int w, int h)>& makeSvg,
                                  int pixelWidth, int pixelHeight, const void* owner) {
    int w = std::clamp(pixelWidth, 1, kMaxRasterSide);
    int h = std::clamp(pixelHeight, 1, kMaxRasterSide);
    std::string svg;
    return sized(
        "#gen:" + key, w, h, owner,
        [&](int rw, int rh) {
            svg = makeSvg(rw, rh);
            return std::string_view(svg);
        },
        [&] { return "generated picture " + key; });
}

// The raster of `base` at w x h (or at the stepped-up size while its owner is
// being resized), made from the SVG text `svgAt` gives for that size. A failed
// raster is remembered as an entry without a texture so it is not tried again
// every frame, and logged once per picture.
TextureRef SpriteCache::sized(const std::string& base, int w, int h, const void* owner,
                              const std::function<std::string_view(int w, int h)>& svgAt,
                              const std::function<std::string()>& what) {
    std::string key = base + '@' + std::to_string(w) + 'x' + std::to_string(h);
    auto given = [&](Entry& e, const std::string& k) {
        if (owner) owners_[owner].lastKey = k;
        return useOrPlaceholder(e);
    };
    auto it = textures_.find(key);
    if (it != textures_.end()) return given(it->second, key);
    if (resizing(owner, w, h)) {
        // Drawn a little smaller, the owner's last raster serves a tween (a
        // dialog growing into place) rather than one picture per frame; never
        // drawn larger than it was made, so it stays sharp.
        const std::string lastKey = owners_[owner].lastKey;
        if (lastKey.size() > base.size() && lastKey.compare(0, base.size() + 1, base + '@') == 0)
            if (auto last = textures_.find(lastKey); last != textures_.end()) {
                const Entry& e = last->second;
                const auto near = [](int had, int want) {
                    return want <= had && had * 3 <= want * 4;
                };
                if (e.texture && near(e.w, w) && near(e.h, h)) return given(last->second, lastKey);
            }
        // A step with room to grow into, so a growing tween finds it again.
        w = stepUp(w + w / 8);
        h = stepUp(h + h / 8);
        key = base + '@' + std::to_string(w) + 'x' + std::to_string(h);
        it = textures_.find(key);
        if (it != textures_.end()) return given(it->second, key);
    }
    const std::string_view svg = svgAt(w, h);
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    Entry e;
    e.w = w;
    e.h = h;
    e.texture = toTexture(renderer_, s);
    ++rasterised_;
    if (!e.texture && loggedFailures_.insert(base).second)
        Log::error("Cannot rasterise " + what() + ": " + IMG_GetError());
    return given(textures_[key] = std::move(e), key);
}

// A size different from the owner's previous one, shortly after another
// change: the owner is being animated.
bool SpriteCache::resizing(const void* owner, int w, int h) {
    if (!owner) return false;
    OwnerState& o = owners_[owner];
    o.seen = frame_;
    if (o.w == w && o.h == h) return false;
    const bool tween = frame_ - o.changed < 30;
    o.w = w;
    o.h = h;
    o.changed = frame_;
    return tween;
}

void SpriteCache::endFrame() {
    ++frame_;
    if (frame_ % 120 != 0) return;
    std::erase_if(owners_,
                  [this](const auto& kv) { return frame_ - kv.second.seen > kKeepFrames; });
    std::erase_if(textures_, [this](const auto& kv) {
        return !kv.second.pinned && frame_ - kv.second.lastUsed > kKeepFrames;
    });
}

}  // namespace engine
