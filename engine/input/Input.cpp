/*
 * Turns key changes into held, down and up flags for one shared instance, with consumed_ hiding a
 * used press until its key is released.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Input& Input::instance() {
    static Input input;
    return input;
}

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    const auto queued = std::move(queued_);
    queued_.clear();
    for (const auto& [k, isDown] : queued) setKey(k, isDown);
}

void Input::setKey(Key k, bool isDown) {
    const std::size_t i = index(k);
    if (isDown) {
        if (consumed_[i]) return;  // the used press, repeated
        if (!held_[i]) down_[i] = true;
        held_[i] = true;
    } else {
        // A consumed key is no longer held, so its release reports no up and only makes the key
        // usable again.
        if (held_[i]) up_[i] = true;
        held_[i] = false;
        consumed_[i] = false;
    }
}

void Input::consume(Key k) {
    const std::size_t i = index(k);
    down_[i] = false;
    held_[i] = false;
    consumed_[i] = true;
}

void Input::setPointer(Vec2 position, bool held) {
    pointer_ = position;
    pointerHeld_ = held;
}

void Input::reset() {
    held_.fill(false);
    consumed_.fill(false);
    // Emptied before beginFrame, which would otherwise apply the queued keys to the state just
    // cleared.
    queued_.clear();
    beginFrame();
    pointerHeld_ = false;
}

bool Input::anyHeld() {
    const Input& i = instance();
    return i.pointerHeld_ || std::find(i.held_.begin(), i.held_.end(), true) != i.held_.end();
}

}  // namespace engine
