#pragma once
// Turns SDL events into the engine's input: keys into Input and through the
// KeyRouter to the focused control, mouse and touch into the PointerRouter
// (the first finger down is the primary pointer; other fingers are ignored
// until it lifts), typed text into the focused field, F11 into a fullscreen
// toggle, and window, quit and low-memory events into the events below.
// With a window it also installs the SDL clipboard (Clipboard::current()).
// Game code never sees SDL events.
#include <memory>
#include <utility>

#include "engine/core/Event.h"
#include "engine/input/KeyRouter.h"
#include "engine/render/Geometry.h"

union SDL_Event;

namespace engine {

class Clipboard;
class Display;
class Graphics;
class Input;
class PointerRouter;

class SdlEventPump {
public:
    SdlEventPump(Graphics& graphics, PointerRouter& router, Input& input);
    ~SdlEventPump();

    // Handles every pending event (call once per frame, before the updates).
    void pump();
    void handle(const SDL_Event& e);

    // Window point (as SDL reports mouse positions) to the router's screen
    // space: pixels of the view, y up, after the view's orientation.
    Vec2 toScreen(Vec2 windowPoint) const;
    // A touch position (0..1 of the window) to the same space.
    Vec2 touchToScreen(float nx, float ny) const;

    KeyRouter& keys() { return keys_; }
    // Events handled by the last pump().
    int lastPumpEvents() const { return lastPumpEvents_; }
    // Whether the window was uncovered, resized or shown again since the
    // last call: what it showed may be lost.
    bool takeScreenSpoiled() { return std::exchange(spoiled_, false); }

    OwnedEvent<SdlEventPump> quitRequested;
    OwnedEvent<SdlEventPump> lowMemory;

private:
    Vec2 fromViewPixels(Vec2 pixel) const;
    Graphics& graphics_;
    PointerRouter& router_;
    Input& input_;
    KeyRouter keys_;
    std::unique_ptr<Clipboard> clipboard_;
    Subscription keyboard_;
    long long finger_ = -1;  // SDL finger id of the primary pointer
    int lastPumpEvents_ = 0;
    bool spoiled_ = false;
    bool mouseDown_ = false;
};

}  // namespace engine
