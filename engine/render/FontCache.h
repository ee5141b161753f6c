#pragma once
// DejaVu Sans (regular and bold) opened per pixel size. The folder defaults to
// the system's DejaVu folder and can be changed (a stored setting). A missing
// font is logged once; text is then drawn as a placeholder box.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    static constexpr const char* kDefaultFolder = "/usr/share/fonts/truetype/dejavu";
    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    void setFolder(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const { return folder_; }

    // Null when the font file cannot be opened (logged once per file).
    TTF_Font* font(int pixelSize, bool bold);
    void clear();

private:
    std::filesystem::path folder_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<bool, bool> reported_;
};

}  // namespace engine
