#pragma once
// Key and pointer state as game code reads it, once per frame. The platform
// feeds it from SDL events at the start of each frame; tests feed it by hand.
// Escape is also the device's back key.
#include <array>
#include <utility>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/ui/Keys.h"

namespace engine {

class Input {
public:
    static Input& instance();

    // Held now; went down this frame; went up this frame. A key pressed and
    // released within one frame reports both down and up, and is not held.
    static bool getKey(Key k) { return instance().held_[index(k)]; }
    static bool getKeyDown(Key k) { return instance().down_[index(k)]; }
    static bool getKeyUp(Key k) { return instance().up_[index(k)]; }
    // The primary pointer (mouse or first finger), screen pixels with y up.
    static bool pointerHeld() { return instance().pointerHeld_; }
    static Vec2 pointerPosition() { return instance().pointer_; }
    // Whether the pointer or any key is held.
    static bool anyHeld();

    // Feeding side. The platform calls beginFrame() at the start of each
    // frame (before the updates) and then setKey() for the frame's events.
    void beginFrame();  // clears this-frame flags, then applies queued keys
    void setKey(Key k, bool isDown);
    // A key a control has used (Escape closing an open list, Enter ending an
    // edit): the rest of the game does not see this press, held or released,
    // so the page behind does not act on it too.
    void consume(Key k);
    // For code that feeds keys between frames (scene tests): the change is
    // seen in the next frame, as a real key event would be.
    void queueKey(Key k, bool isDown) { queued_.push_back({k, isDown}); }
    void setPointer(Vec2 position, bool held);
    void reset();

private:
    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    static constexpr std::size_t kCount = static_cast<std::size_t>(Key::Count);
    std::array<bool, kCount> held_{}, down_{}, up_{}, consumed_{};
    bool pointerHeld_ = false;
    Vec2 pointer_;
    std::vector<std::pair<Key, bool>> queued_;
};

}  // namespace engine
