#pragma once
// Pictures by name. A sprite's name is its file name without extension; it is
// looked up as NAME.svg, then NAME.png, in the search folders in the order they
// were added. SVG pictures are rasterised at the exact size they are drawn, so
// drawing is a plain copy; while the size an owner (the drawing element) asks
// for keeps changing (a tween), it gets size steps instead, so it is not
// rasterised every frame: the raster it had before, while the size is at
// most that and no more than a quarter below, else a size step an eighth
// larger. PNGs keep their own size. A missing or damaged file is logged once and
// drawn as a magenta checkerboard so it is noticed, never a crash.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Texture.h"

struct SDL_Renderer;

namespace engine {

class SpriteCache {
public:
    explicit SpriteCache(SDL_Renderer* renderer);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    void addSearchFolder(const std::filesystem::path& folder);
    const std::vector<std::filesystem::path>& searchFolders() const { return folders_; }
    // Multiplies the raster size of SVG pictures (a quality preset choice).
    // Rasters are made again, so a picture that failed to rasterise is tried
    // once more (a failure is otherwise remembered per size, logged once).
    void setRasterScale(float scale);

    // The picture for drawing at about pixelWidth x pixelHeight (0 = natural size).
    TextureRef get(const std::string& name, int pixelWidth = 0, int pixelHeight = 0,
                   const void* owner = nullptr);
    // Natural size of the picture, {0,0} when missing. An SVG's is the size its
    // root element declares (width and height, else its view box), read without
    // rasterising and brought within kMaxRasterSide a side (shape kept, warned).
    std::pair<int, int> naturalSize(const std::string& name);
    // A picture generated in code as SVG text, rasterised at exactly
    // pixelWidth x pixelHeight and cached under key (shapes such as rounded
    // panels that must keep their corners at any size).
    // makeSvg(w, h) is called only when that size is not cached yet; like
    // pictures, a shape whose size keeps changing is rasterised at size steps.
    TextureRef generated(const std::string& key,
                         const std::function<std::string(int w, int h)>& makeSvg, int pixelWidth,
                         int pixelHeight, const void* owner = nullptr);
    bool exists(const std::string& name);
    // Whether the name resolved to the placeholder.
    bool isMissing(const std::string& name);

    void clear();
    int rasterisedCount() const { return rasterised_; }
    // Once per frame (Graphics::present); drops textures not drawn for
    // kKeepFrames frames (sizes left behind by a resize or an animation).
    void endFrame();
    std::size_t textureCount() const { return textures_.size(); }
    static constexpr long kKeepFrames = 600;
    static constexpr int kMaxRasterSide = 4096;

private:
    struct Source {
        std::filesystem::path path;
        bool svg = false;
        bool missing = false;
        int naturalW = 0;
        int naturalH = 0;
        std::string bytes;  // SVG text, kept to rasterise at other sizes
    };
    Source& source(const std::string& name);
    TextureRef placeholder();

    SDL_Renderer* renderer_;
    std::vector<std::filesystem::path> folders_;
    float rasterScale_ = 1.0f;
    std::unordered_map<std::string, Source> sources_;
    struct Entry {
        TexturePtr texture;
        int w = 0;
        int h = 0;
        long lastUsed = 0;
        bool pinned = false;  // a PNG's only texture
    };
    TextureRef use(Entry& e) {
        e.lastUsed = frame_;
        return {e.texture.get(), e.w, e.h};
    }
    // An entry without a texture is a raster that failed at that size.
    TextureRef useOrPlaceholder(Entry& e);
    TextureRef sized(const std::string& base, int w, int h, const void* owner,
                     const std::function<std::string_view(int w, int h)>& svgAt,
                     const std::function<std::string()>& what);
    // Pictures whose raster failure was logged already (names and generated keys).
    std::unordered_set<std::string> loggedFailures_;
    // Sizes each owner asked for, to tell a tween from a still picture.
    struct OwnerState {
        int w = 0, h = 0;
        long changed = -1000;
        long seen = 0;
        std::string lastKey;  // the raster it was last given
    };
    bool resizing(const void* owner, int w, int h);
    std::unordered_map<const void*, OwnerState> owners_;
    std::unordered_map<std::string, Entry> textures_;
    TexturePtr placeholder_;
    int rasterised_ = 0;
    long frame_ = 0;
};

}  // namespace engine
