/*
 * Opens a font the first time a size and weight are asked for and keeps the result, failures
 * included, until clear(), a folder change or destruction.
 */
#include "engine/render/FontCache.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

FontCache::FontCache() : folder_(kDefaultFolder) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log::error(std::string("Cannot start the font renderer: ") + TTF_GetError());
}

FontCache::~FontCache() {
    clear();
}

void FontCache::setFolder(const std::filesystem::path& folder) {
    if (folder == folder_) return;
    clear();
    // Lets a file missing from the new folder be logged again; clear() alone keeps these flags.
    reported_.clear();
    folder_ = folder;
}

// Pointers handed out earlier by font() are dangling after this.
void FontCache::clear() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
}

TTF_Font* FontCache::font(int pixelSize, bool bold) {
    // Clamped before the key is made, so sizes 2 and 4 share one entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    const auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const auto path = folder_ / (bold ? kBoldFile : kRegularFile);
    TTF_Font* f = TTF_OpenFont(path.string().c_str(), pixelSize);
    if (!f && !reported_[bold]) {
        reported_[bold] = true;
        Log::error("Font not found: " + path.string() + " (" + TTF_GetError() + ")");
    }
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // Null is stored too, so a missing file is not reopened at each request.
    fonts_[key] = f;
    return f;
}

}  // namespace engine
