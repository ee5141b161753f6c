/*
 * Ties the engine's main loop to a display, drawing, input, sound and web requests. attach builds
 * the parts in order of dependence and subscribes callbacks to the engine's hooks, which then
 * drive each frame, while nextFrame tells how much time has passed. detach removes the callbacks
 * before the objects they use.
 */
#include "engine/device/Platform.h"

#include <SDL.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/device/Quality.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/input/SdlEventPump.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {
// Null until an attach has succeeded; detach sets it back to null only while it still points to
// that same platform.
Platform*& currentPlatform() {
    static Platform* p = nullptr;
    return p;
}

// The scaling hint applies to textures made after it, so a change of level
// lets every picture and label be made again.
void applyQuality(Graphics& g) {
    const QualityPreset& q = Quality::current();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, q.smoothScaling ? "linear" : "nearest");
    g.sprites().clear();
    g.texts().clear();
    g.sprites().setRasterScale(q.textureScale);
}
}  // namespace

Platform::Platform(PlatformOptions options) : options_(std::move(options)) {}

Platform::~Platform() {
    if (engine_) detach(*engine_);
}

Platform* Platform::current() {
    return currentPlatform();
}

bool Platform::attach(Engine& engine) {
    // The flag stays set through detach, so attaching again does not start SDL a second time.
    if (!sdlStarted_) {
        if (SDL_Init(0) != 0) {
            Log::error(std::string("Cannot start SDL: ") + SDL_GetError());
            return false;
        }
        sdlStarted_ = true;
    }
    display_ = options_.headless
                   ? Display::createHeadless(options_.headlessWidth, options_.headlessHeight)
                   : Display::createWindow(options_.window);
    if (!display_) return false;
    graphics_ = std::make_unique<Graphics>(*display_);
    graphics_->setOrientation(options_.orientation);
    if (!options_.fontFolder.empty()) graphics_->fonts().setFolder(options_.fontFolder);
    for (const auto& f : options_.spriteFolders) graphics_->sprites().addSearchFolder(f);
    applyQuality(*graphics_);
    router_ = std::make_unique<PointerRouter>(engine.world());
    pump_ = std::make_unique<SdlEventPump>(*graphics_, *router_, Input::instance());
    AudioDevice::install(AudioDevice::open(options_.headless));

    // The measurer and the quality callback keep this raw pointer, so detach must remove both
    // before it destroys graphics_.
    Graphics* g = graphics_.get();
    Text::setMeasurer([g](std::string_view text, const TextStyle& style) {
        return g->texts().measure(text, style);
    });
    subs_.push_back(engine.hooks.beforeFrame.subscribe([this] { beforeFrame(); }));
    subs_.push_back(
        engine.hooks.afterUpdate.subscribe([&engine] { UiSystem::layout(engine.world()); }));
    subs_.push_back(engine.hooks.render.subscribe([this] { render(); }));
    subs_.push_back(engine.hooks.afterFrame.subscribe([this] { afterFrame(); }));
    subs_.push_back(pump_->quitRequested.subscribe([&engine] { engine.requestQuit(); }));
    subs_.push_back(pump_->lowMemory.subscribe([] { Device::lowMemory()(); }));
    subs_.push_back(Quality::changed().subscribe([g](int) { applyQuality(*g); }));
    engine_ = &engine;
    currentPlatform() = this;
    // Without a starting value, the first nextFrame would measure from the counter's zero point.
    lastCounter_ = SDL_GetPerformanceCounter();
    const DeviceInfo d = deviceInfo();
    Log::info("Display: " + std::to_string(display_->pixelWidth()) + "x" +
              std::to_string(display_->pixelHeight()) + (options_.headless ? " (headless)" : "") +
              ", renderer " + d.graphicsDeviceName);
    return true;
}

// Takes attach apart in reverse: callbacks first, then pump, router, graphics and display, because
// the earlier ones refer to the later ones.
void Platform::detach(Engine&) {
    if (display_ && display_->window()) {
        // A move or resize that arrived after the last frame's pump still counts.
        SDL_PumpEvents();
        closedWindowRect_ = display_->restorableRect();
    }
    subs_.clear();
    Text::setMeasurer(nullptr);
    AudioDevice::install(nullptr);
    pump_.reset();
    router_.reset();
    graphics_.reset();
    display_.reset();
    if (currentPlatform() == this) currentPlatform() = nullptr;
    engine_ = nullptr;
}

double Platform::nextFrame() {
    // A fixed step with no waiting: 60 frames make one second however long they take.
    if (options_.headless) return 1.0 / 60.0;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Without vsync the loop would spin; hold to the preset's frame-rate cap.
    const double period = 1.0 / std::max(1, Quality::current().frameRateCap);
    std::uint64_t now = SDL_GetPerformanceCounter();
    double elapsed = static_cast<double>(now - lastCounter_) / freq;
    // At a cap of 60 the period is about 16.7 ms, so a call 10 ms after the last one sleeps 6 ms,
    // the fraction being cut off. The counter is then read again so that the result includes the
    // sleep.
    if (elapsed < period) {
        SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000.0));
        now = SDL_GetPerformanceCounter();
        elapsed = static_cast<double>(now - lastCounter_) / freq;
    }
    lastCounter_ = now;
    return elapsed;
}

// The flags are cleared before the pump runs; the other way round, this frame's key presses would
// be lost before the updates.
void Platform::beforeFrame() {
    Input::instance().beginFrame();
    // Stays in use when there is no window or SDL reports no usable density.
    float dpi = 96.0f;
    if (display_->window()) {
        float d = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(display_->window()), &d, nullptr,
                              nullptr) == 0 &&
            d > 0)
            dpi = d;
    }
    Screen::set(graphics_->width(), graphics_->height(), dpi, graphics_->orientation());
    pump_->pump();
}

void Platform::render() {
    graphics_->clear(options_.clearColor);
    UiSystem::draw(engine_->world(), *graphics_);
}

void Platform::afterFrame() {
    // Saved before present, since SDL does not keep the back buffer's contents valid after it.
    if (!options_.screenshotPath.empty() &&
        engine_->time().frameCount() == options_.screenshotFrame)
        screenshotSaved_ = saveScreenshot(options_.screenshotPath);
    graphics_->present();
    AudioDevice::current().update(engine_->time().unscaledDeltaTime());
    HttpClient::shared().update();
}

bool Platform::saveScreenshot(const std::string& path) const {
    return display_->savePng(path);
}

DeviceInfo Platform::deviceInfo() const {
    DeviceInfo d = DeviceInfo::read(display_ ? display_->renderer() : nullptr);
    // A width of 0 means no screen size was found, so the display's own pixels serve.
    if (display_ && d.screenWidth == 0) {
        d.screenWidth = display_->pixelWidth();
        d.screenHeight = display_->pixelHeight();
    }
    return d;
}

}  // namespace engine
