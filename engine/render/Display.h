#pragma once
// Where frames go: a real window (SDL backend) or an off-screen surface
// (headless backend). Both draw with an SDL_Renderer; the headless one uses
// SDL's software renderer on a surface, so any frame can be saved as a PNG on
// a machine without a display.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Geometry.h"
#include "engine/render/WindowPlacement.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

struct WindowOptions {
    std::string title = "Quillon";
    // Window size in screen coordinates; 0 sizes it to the screen, or to the
    // remembered size (see WindowPlacement.h).
    int width = 0;
    int height = 0;
    std::optional<ScreenRect> remembered;
    bool fullscreen = false;
    // Force SDL's software renderer in a window too (benchmarks, odd drivers).
    bool softwareRenderer = false;
    // The picture (SVG or PNG) the window manager shows for the window.
    std::filesystem::path icon;
};

class Display {
public:
    virtual ~Display() = default;

    // A resizable, high-DPI aware window. Returns null (and logs why) when no
    // display can be reached (SDL's invisible drivers count only when named
    // in SDL_VIDEODRIVER) or the window cannot be made.
    static std::unique_ptr<Display> createWindow(const WindowOptions& options);
    // An off-screen frame of the given pixel size; never touches the video
    // subsystem. Returns null (and logs why) only when out of memory.
    static std::unique_ptr<Display> createHeadless(int width, int height);

    virtual SDL_Renderer* renderer() const = 0;
    virtual SDL_Window* window() const { return nullptr; }
    virtual bool headless() const = 0;

    // Drawable size in pixels (differs from the window size on high-DPI screens).
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // Window coordinates (points, as mouse events report them) to pixels.
    virtual Vec2 windowToPixels(Vec2 p) const { return p; }

    virtual void present() = 0;
    virtual void toggleFullscreen() {}
    virtual bool fullscreen() const { return false; }
    // The window's size and position as the user left them, worth opening
    // with next time: none when headless, fullscreen, maximised or minimised.
    // The position is the corner of the window manager's frame, where a new
    // window is placed.
    virtual std::optional<ScreenRect> restorableRect() const { return std::nullopt; }

    // Copies the frame drawn so far (call before present()) into a new
    // ARGB8888 surface owned by the caller; null on failure.
    SDL_Surface* captureFrame() const;
    // Saves the frame drawn so far as a PNG; logs and returns false on failure.
    bool savePng(const std::string& path) const;
};

}  // namespace engine
