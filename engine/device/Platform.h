#pragma once
// The presentation backend of the main loop: a window (SDL) or the headless
// frame, the drawing of every canvas, SDL events into input, sound, web
// requests and device notifications. One frame with it, on top of the
// engine's own steps:
//   beforeFrame  input flags cleared, SDL events pumped, Screen updated
//   afterUpdate  interface layout
//   render       clear, canvases drawn
//   afterFrame   screenshot (if this is the frame asked for), present, sound
//                and web requests advanced
//
// With a window the frames are paced: at the preset's frame-rate cap while
// the picture changes, the player touches or holds something, a web request
// runs or a frame was asked for (Engine::requestFrame); after kQuietFrames
// frames without any of these the loop waits for input, for the next task
// on a clock or a request, and runs a frame at least every kIdleTick seconds
// for what is polled each frame. A frame that draws what the screen shows
// already is not drawn again (Graphics' kept frames). Headless, frames come
// one after the other without waiting, and kept frames too skip the drawing
// of a frame equal to the last: the headless frame keeps its pixels.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/device/DeviceInfo.h"
#include "engine/render/Display.h"
#include "engine/render/Graphics.h"

namespace engine {

class PointerRouter;
class SdlEventPump;
class AudioDevice;

struct PlatformOptions {
    bool headless = false;
    int headlessWidth = 1920;  // frame size in pixels without a window
    int headlessHeight = 1080;
    WindowOptions window;
    Orientation orientation = Orientation::LandscapeLeft;
    std::filesystem::path fontFolder;  // empty: the system's DejaVu folder
    std::vector<std::filesystem::path> spriteFolders;
    Color clearColor{18, 22, 32, 255};
    std::string screenshotPath;  // saved at frame screenshotFrame
    std::uint64_t screenshotFrame = 0;
};

class Platform : public Backend {
public:
    explicit Platform(PlatformOptions options);
    ~Platform() override;

    // The attached platform, or null.
    static Platform* current();

    bool attach(Engine& engine) override;
    double nextFrame() override;
    void detach(Engine& engine) override;

    Graphics& graphics() { return *graphics_; }
    PointerRouter& router() { return *router_; }
    SdlEventPump& events() { return *pump_; }
    Display& display() { return *display_; }
    const PlatformOptions& options() const { return options_; }
    DeviceInfo deviceInfo() const;
    // Saves the frame drawn so far.
    bool saveScreenshot(const std::string& path) const;
    // Whether the screenshot of the options was written: false while its
    // frame has not come, and after a failed write.
    bool screenshotSaved() const { return screenshotSaved_; }
    // The window's size and position when it was closed (see
    // Display::restorableRect), for opening there next time.
    const std::optional<ScreenRect>& closedWindowRect() const { return closedWindowRect_; }

    static constexpr int kQuietFrames = 30;
    static constexpr double kIdleTick = 0.25;
    // Whether the last frame was put on the screen.
    bool lastFrameDrawn() const { return lastDrawn_; }

private:
    void beforeFrame();
    void render();
    void afterFrame();

    PlatformOptions options_;
    Engine* engine_ = nullptr;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<PointerRouter> router_;
    std::unique_ptr<SdlEventPump> pump_;
    std::vector<Subscription> subs_;
    std::uint64_t lastCounter_ = 0;
    bool sdlStarted_ = false;
    bool screenshotSaved_ = false;
    bool lastDrawn_ = true;
    int quietFrames_ = 0;
    std::optional<ScreenRect> closedWindowRect_;
};

}  // namespace engine
