#pragma once
// Turns SDL events into the engine's input: keys into Input, mouse and touch
// into the PointerRouter (the first finger down is the primary pointer; other
// fingers are ignored until it lifts), typed text into the focused field, F11
// into a fullscreen toggle, and window, quit and low-memory events into the
// events below. Game code never sees SDL events.
#include "engine/core/Event.h"
#include "engine/render/Geometry.h"

union SDL_Event;

namespace engine {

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

    OwnedEvent<SdlEventPump> quitRequested;
    OwnedEvent<SdlEventPump> lowMemory;

private:
    Vec2 fromViewPixels(Vec2 pixel) const;
    Graphics& graphics_;
    PointerRouter& router_;
    Input& input_;
    Subscription keyboard_;
    long long finger_ = -1;  // SDL finger id of the primary pointer
    bool mouseDown_ = false;
};

}  // namespace engine
