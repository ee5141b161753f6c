#pragma once
// Routes key presses and typed text to the control holding the keyboard
// focus (KeyboardFocus), and repeats a held editing key.
//
// A press goes into Input first; when the focused control uses it, Input
// forgets it (Input::consume), so Escape that closes a list is not also the
// page's Back. The arrows, Backspace, Delete, Page Up and Page Down repeat
// while held: after kRepeatDelay, every kRepeatInterval. The repeat is the
// game's own, the same on every system (some on-screen keyboards send none),
// so the system's repeated key events are not routed.
#include <optional>

#include "engine/ui/Keys.h"

namespace engine {

class Input;

class KeyRouter {
public:
    static constexpr double kRepeatDelay = 0.5;          // seconds held before the first repeat
    static constexpr double kRepeatInterval = 1.0 / 30;  // seconds between repeats
    static constexpr int kMostRepeatsAtOnce = 4;         // after a stalled frame

    explicit KeyRouter(Input& input) : input_(input) {}

    // now: seconds on any steady clock, the same for every call. True when
    // the focused control used the key.
    bool keyDown(Key k, bool shift, bool ctrl, double now);
    void keyUp(Key k);
    // The modifiers as they change while a key is held, for its repeats.
    void setModifiers(bool shift, bool ctrl);
    // Typed text to the focused control; false when no control takes text.
    bool text(const char* utf8);
    // Sends the repeats of the held key that are due by now.
    void advance(double now);
    // Stops repeating (the window lost the keyboard).
    void releaseAll() { repeating_.reset(); }

    static bool repeats(Key k);
    bool repeating() const { return repeating_.has_value(); }

private:
    Input& input_;
    std::optional<Key> repeating_;
    double nextRepeat_ = 0;
    bool shift_ = false;
    bool ctrl_ = false;
};

}  // namespace engine
