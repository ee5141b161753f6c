#include "engine/render/Display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Without a reachable display SDL settles on one of its invisible drivers,
// where a window opens, draws and is never seen. That is a failure unless the
// user asked for the driver by name.
bool invisibleDriverNotAskedFor() {
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "offscreen" && driver != "dummy") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || std::string_view(asked).find(driver) == std::string_view::npos;
}

// Screen coordinates per interface point. X11 counts in pixels whatever the
// screen's density, so a dense screen needs a larger minimum window there;
// elsewhere the system already counts in points.
float coordinateScale(int display) {
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    float dpi = 0;
    if (driver != "x11" || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0)
        return 1.0f;
    return std::max(1.0f, std::round(dpi / 96.0f * 4.0f) / 4.0f);
}

std::vector<DisplayArea> displayAreas() {
    std::vector<DisplayArea> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        out.push_back({{r.x, r.y, r.w, r.h}, coordinateScale(i)});
    }
    return out;
}

// The window manager's picture of the window; a missing or broken file only
// costs the icon.
void setWindowIcon(SDL_Window* w, const std::filesystem::path& file) {
    if (file.empty()) return;
    SDL_Surface* icon = nullptr;
    if (file.extension() == ".svg") {
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
            icon = IMG_LoadSizedSVG_RW(rw, 128, 128);
            SDL_RWclose(rw);
        }
    } else {
        icon = IMG_Load(file.c_str());
    }
    if (!icon) {
        Log::warning("Cannot load the window icon " + file.string() + ": " + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
}

std::string whyNoDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return "DISPLAY is not set";
    std::string why = "cannot connect to";
    if (x11 && *x11) why += std::string(" DISPLAY=") + x11;
    if (wayland && *wayland) why += std::string(" WAYLAND_DISPLAY=") + wayland;
    return why;
}

class WindowDisplay final : public Display {
public:
    WindowDisplay(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r) {}
    ~WindowDisplay() override {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Renderer* renderer() const override { return renderer_; }
    SDL_Window* window() const override { return window_; }
    bool headless() const override { return false; }
    int pixelWidth() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return w;
    }
    int pixelHeight() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return h;
    }
    Vec2 windowToPixels(Vec2 p) const override {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww <= 0 || wh <= 0) return p;
        return {p.x * static_cast<float>(pixelWidth()) / static_cast<float>(ww),
                p.y * static_cast<float>(pixelHeight()) / static_cast<float>(wh)};
    }
    void present() override { SDL_RenderPresent(renderer_); }
    void toggleFullscreen() override {
        const bool on = !fullscreen();
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::warning(std::string("Fullscreen toggle failed: ") + SDL_GetError());
    }
    bool fullscreen() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    std::optional<ScreenRect> restorableRect() const override {
        const Uint32 f = SDL_GetWindowFlags(window_);
        if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
            return std::nullopt;
        ScreenRect r;
        SDL_GetWindowPosition(window_, &r.x, &r.y);
        SDL_GetWindowSize(window_, &r.w, &r.h);
        if (r.w <= 0 || r.h <= 0) return std::nullopt;
        // The position read is the drawing area's, but a window manager puts
        // the frame where a new window asks to be: the frame's corner is what
        // brings it back to the same place (no frame: no difference).
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
            r.x -= left;
            r.y -= top;
        }
        return r;
    }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
};

class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay(SDL_Surface* s, SDL_Renderer* r) : surface_(s), renderer_(r) {}
    ~HeadlessDisplay() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SDL_Renderer* renderer() const override { return renderer_; }
    bool headless() const override { return true; }
    int pixelWidth() const override { return surface_->w; }
    int pixelHeight() const override { return surface_->h; }
    // The software renderer draws straight into the surface; nothing to flip.
    void present() override { SDL_RenderFlush(renderer_); }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

// An SDL stream into a growing byte buffer, so the encoder never touches the
// file and every write to it can be checked here.
struct MemoryStream {
    std::vector<unsigned char> bytes;
    std::size_t pos = 0;
};

SDL_RWops* openMemoryStream(MemoryStream& m) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &m;
    rw->size = [](SDL_RWops* c) -> Sint64 {
        return static_cast<Sint64>(
            static_cast<MemoryStream*>(c->hidden.unknown.data1)->bytes.size());
    };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        auto* m = static_cast<MemoryStream*>(c->hidden.unknown.data1);
        Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(m->pos)
                                              : static_cast<Sint64>(m->bytes.size());
        if (base + offset < 0) return SDL_SetError("seek before the start");
        m->pos = static_cast<std::size_t>(base + offset);
        return static_cast<Sint64>(m->pos);
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t count) -> size_t {
        auto* m = static_cast<MemoryStream*>(c->hidden.unknown.data1);
        const std::size_t n = size * count;
        if (m->bytes.size() < m->pos + n) m->bytes.resize(m->pos + n);
        std::memcpy(m->bytes.data() + m->pos, data, n);
        m->pos += n;
        return count;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

// Writes the whole buffer; the reason on failure, empty on success. A
// regular file left half-written is removed rather than kept as a broken
// picture.
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    std::size_t done = 0;
    while (done < bytes.size() && error.empty()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            error = n < 0 ? std::strerror(errno) : "nothing written";
        else
            done += static_cast<std::size_t>(n);
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Delayed write errors (quota, network folders) show up at close.
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty() && regular) ::unlink(path.c_str());
    return error;
}

}  // namespace

std::unique_ptr<Display> Display::createWindow(const WindowOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("No display could be opened: ") + SDL_GetError());
        return nullptr;
    }
    if (invisibleDriverNotAskedFor()) {
        Log::error("No display could be opened: " + whyNoDisplay());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const WindowPlacement place = placeWindow(displayAreas(), o.remembered);
    SDL_Window* w = nullptr;
    if (o.width > 0 && o.height > 0) {
        const int at = SDL_WINDOWPOS_CENTERED_DISPLAY(place.display);
        w = SDL_CreateWindow(o.title.c_str(), at, at, o.width, o.height, flags);
    } else {
        const ScreenRect& r = place.rect;
        w = SDL_CreateWindow(o.title.c_str(), r.x, r.y, r.w, r.h, flags);
    }
    if (!w) {
        Log::error(std::string("Cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* r = nullptr;
    if (!o.softwareRenderer)
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::error(std::string("Cannot create a renderer: ") + SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // After the renderer: making an OpenGL one can recreate the X11 window,
    // which drops the size hints set before.
    // An explicit size smaller than the usual minimum is what was asked for.
    const bool explicitSize = o.width > 0 && o.height > 0;
    SDL_SetWindowMinimumSize(w, explicitSize ? std::min(o.width, place.minWidth) : place.minWidth,
                             explicitSize ? std::min(o.height, place.minHeight) : place.minHeight);
    setWindowIcon(w, o.icon);
    return std::make_unique<WindowDisplay>(w, r);
}

std::unique_ptr<Display> Display::createHeadless(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        Log::error(std::string("Cannot create the off-screen frame: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        Log::error(std::string("Cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return std::make_unique<HeadlessDisplay>(s, r);
}

SDL_Surface* Display::captureFrame() const {
    const int w = pixelWidth();
    const int h = pixelHeight();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) !=
        0) {
        Log::error(std::string("Cannot read the frame: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Display::savePng(const std::string& path) const {
    SDL_Surface* s = captureFrame();
    if (!s) return false;
    // The frame is opaque; drop alpha so viewers don't show a checkerboard.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    if (!rgb) return false;
    MemoryStream png;
    SDL_RWops* rw = openMemoryStream(png);
    const bool encoded = rw && IMG_SavePNG_RW(rgb, rw, 1) == 0 && !png.bytes.empty();
    SDL_FreeSurface(rgb);
    if (!encoded) {
        Log::error("Cannot save the screenshot " + path + ": " + IMG_GetError());
        return false;
    }
    if (const std::string error = writeWholeFile(path, png.bytes); !error.empty()) {
        Log::error("Cannot save the screenshot " + path + ": " + error);
        return false;
    }
    Log::info("Screenshot saved to " + path);
    return true;
}

}  // namespace engine
