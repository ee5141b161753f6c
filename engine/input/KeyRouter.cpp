#include "engine/input/KeyRouter.h"

#include "engine/input/Input.h"
#include "engine/ui/Focus.h"

namespace engine {

bool KeyRouter::repeats(Key k) {
    switch (k) {
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
        case Key::Backspace:
        case Key::Delete:
        case Key::PageUp:
        case Key::PageDown:
            return true;
        default:
            return false;
    }
}

bool KeyRouter::keyDown(Key k, bool shift, bool ctrl, double now) {
    shift_ = shift;
    ctrl_ = ctrl;
    input_.setKey(k, true);
    // The last key pressed is the one that repeats, as on any keyboard.
    if (repeats(k)) {
        repeating_ = k;
        nextRepeat_ = now + kRepeatDelay;
    } else {
        repeating_.reset();
    }
    const bool used = KeyboardFocus::sendKey({k, shift, ctrl, false});
    if (used) input_.consume(k);
    return used;
}

void KeyRouter::keyUp(Key k) {
    input_.setKey(k, false);
    if (repeating_ == k) repeating_.reset();
}

void KeyRouter::setModifiers(bool shift, bool ctrl) {
    shift_ = shift;
    ctrl_ = ctrl;
}

bool KeyRouter::text(const char* utf8) {
    return KeyboardFocus::sendText(utf8);
}

void KeyRouter::advance(double now) {
    int sent = 0;
    while (repeating_ && now >= nextRepeat_ && sent < kMostRepeatsAtOnce) {
        KeyboardFocus::sendKey({*repeating_, shift_, ctrl_, true});
        nextRepeat_ += kRepeatInterval;
        ++sent;
    }
    // A long stall does not leave a backlog to pour out over the next frames.
    if (repeating_ && now >= nextRepeat_) nextRepeat_ = now + kRepeatInterval;
}

}  // namespace engine
