#pragma once
// An SDL texture with its size; owned, released with the renderer's caches.
#include <memory>

struct SDL_Texture;

namespace engine {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return texture != nullptr; }
};

}  // namespace engine
