/*
 * Drives a window or headless frame from the engine's main loop by subscribing to its frame hooks.
 * attach creates the display, then the graphics, router and pump built on top of it, and sets
 * engine_ only once the display exists; detach drops the callbacks before freeing what they use.
 * Between frames nextFrame measures the elapsed time and decides how long to wait. That choice
 * depends on lastDrawn_, which afterFrame stored for the previous frame, so a changing picture
 * keeps the loop at the capped rate and a still one lets it rest.
 */
#include "engine/device/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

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
Platform*& currentPlatform() {
    static Platform* p = nullptr;
    return p;
}

// Zero until a window platform registers a type; it outlives the platform, so attaching again
// reuses the same type.
std::uint32_t wakeEventType = 0;

// Wakes the loop waiting in nextFrame from any thread.
void pushWakeEvent() {
    if (wakeEventType == 0) return;
    SDL_Event e{};
    e.type = wakeEventType;
    SDL_PushEvent(&e);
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
    // engine_ is null after detach and after a failed attach, so teardown runs at most once per
    // successful attach.
    if (engine_) detach(*engine_);
}

Platform* Platform::current() {
    return currentPlatform();
}

bool Platform::attach(Engine& engine) {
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

    // The measurer and the quality subscription keep this raw pointer, so detach must remove both
    // before it resets graphics_.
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
    // A frame that draws what the screen holds already is not drawn again,
    // with a window or without: the headless frame keeps its pixels too.
    graphics_->setKeptFrames(true);
    if (display_->window()) {
        if (wakeEventType == 0) {
            const Uint32 type = SDL_RegisterEvents(1);
            // SDL returns (Uint32)-1 when no event types are left; wakeEventType then stays 0 and
            // pushWakeEvent does nothing.
            if (type != static_cast<Uint32>(-1)) wakeEventType = type;
        }
        Engine::setWaker(&pushWakeEvent);
    }
    // Starts as busy with a fresh counter, so the first nextFrame neither rests nor measures time
    // from before attach.
    lastDrawn_ = true;
    quietFrames_ = 0;
    lastCounter_ = SDL_GetPerformanceCounter();
    const DeviceInfo d = deviceInfo();
    Log::info("Display: " + std::to_string(display_->pixelWidth()) + "x" +
              std::to_string(display_->pixelHeight()) + (options_.headless ? " (headless)" : "") +
              ", renderer " + d.graphicsDeviceName);
    return true;
}

void Platform::detach(Engine&) {
    if (display_ && display_->window()) {
        // A move or resize that arrived after the last frame's pump still counts.
        SDL_PumpEvents();
        closedWindowRect_ = display_->restorableRect();
    }
    if (display_ && display_->window()) Engine::setWaker(nullptr);
    // Goes first because the callbacks reach into the pump, graphics and display that are freed
    // below.
    subs_.clear();
    Text::setMeasurer(nullptr);
    AudioDevice::install(nullptr);
    pump_.reset();
    router_.reset();
    graphics_.reset();
    display_.reset();
    // Another platform may have attached since; its registration must stay.
    if (currentPlatform() == this) currentPlatform() = nullptr;
    engine_ = nullptr;
}

double Platform::nextFrame() {
    // A fixed step, whatever the real time spent, keeps headless game time independent of the
    // machine's speed.
    if (options_.headless) return 1.0 / 60.0;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Without vsync the loop would spin; hold to the preset's frame-rate cap.
    const double period = 1.0 / std::max(1, Quality::current().frameRateCap);
    // The frame request is taken first because || stops at the first true operand; placed later,
    // it could be left untaken on a busy frame.
    const bool busy = Engine::takeFrameRequest() || lastDrawn_ ||
                      (pump_ && pump_->lastPumpEvents() > 0) || Input::anyHeld() ||
                      HttpClient::shared().pending() > 0;
    // The count stops at kQuietFrames, so it cannot overflow; one busy frame sets it back to 0 and
    // the full run of quiet frames is needed again.
    quietFrames_ = busy ? 0 : std::min(quietFrames_ + 1, kQuietFrames);
    std::uint64_t now = SDL_GetPerformanceCounter();
    double elapsed = static_cast<double>(now - lastCounter_) / freq;
    double wait = period - elapsed;
    bool forInput = false;
    if (quietFrames_ >= kQuietFrames && engine_) {
        // Nothing changes: rest until the player acts, a task's time comes or
        // the idle tick, never longer than game time may step in one frame.
        const double rest = std::min(
            {kIdleTick, engine_->time().maximumDeltaTime(), engine_->tasks().secondsToNextTimer()});
        // The larger wait wins, so a timer that is nearly due cannot push the loop above the cap.
        // At 60 frames per second with 4 ms elapsed, wait is about 12.7 ms: a timer due in 10 ms
        // leaves it there, while a rest of 250 ms raises it to 246 ms.
        wait = std::max(wait, rest - elapsed);
        forInput = true;
    }
    if (wait > 0) {
        // Rounded up to whole milliseconds, 12.7 becoming 13; cutting 0.4 down to 0 would skip the
        // wait and start the frame early.
        const auto ms = static_cast<int>(std::ceil(wait * 1000.0));
        if (forInput)
            SDL_WaitEventTimeout(nullptr, ms);  // leaves the event for the pump
        else
            SDL_Delay(static_cast<Uint32>(ms));
        now = SDL_GetPerformanceCounter();
        elapsed = static_cast<double>(now - lastCounter_) / freq;
    }
    // Stored after the wait, so the returned time includes the sleep and the next measurement
    // starts exactly where this one ended.
    lastCounter_ = now;
    return elapsed;
}

void Platform::beforeFrame() {
    // Must come before the pump, or it would erase the key presses the pump delivers for this
    // frame.
    Input::instance().beginFrame();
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
    if (pump_->takeScreenSpoiled()) graphics_->redrawAll();
}

void Platform::render() {
    graphics_->clear(options_.clearColor);
    UiSystem::draw(engine_->world(), *graphics_);
}

void Platform::afterFrame() {
    if (!options_.screenshotPath.empty() &&
        engine_->time().frameCount() == options_.screenshotFrame) {
        // A frame equal to the last one is not drawn again, so a full redraw is forced before the
        // pixels are read.
        graphics_->redrawAll();
        graphics_->drawKeptFrame();
        screenshotSaved_ = saveScreenshot(options_.screenshotPath);
    }
    lastDrawn_ = graphics_->present();
    AudioDevice::current().update(engine_->time().unscaledDeltaTime());
    HttpClient::shared().update();
}

bool Platform::saveScreenshot(const std::string& path) const {
    return display_->savePng(path);
}

DeviceInfo Platform::deviceInfo() const {
    DeviceInfo d = DeviceInfo::read(display_ ? display_->renderer() : nullptr);
    // Fills the size only when the read left the width at 0; without a display, before attach or
    // after detach, the values stay as read.
    if (display_ && d.screenWidth == 0) {
        d.screenWidth = display_->pixelWidth();
        d.screenHeight = display_->pixelHeight();
    }
    return d;
}

}  // namespace engine
