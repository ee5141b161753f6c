/*
 * Keeps one reference to the focused component and routes keys and typed text to it through
 * dynamic casts. set() is the one place that changes the holder and raises the focus callbacks;
 * pressAt() and release() go through it.
 */
#include "engine/ui/Focus.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
namespace {
Ref<Component>& holder() {
    static Ref<Component> h;
    return h;
}

// An inactive or disabled holder keeps the focus but gets no keys.
KeyHandler* handlerOf(Component* c) {
    return c && c->isActiveAndEnabled() ? dynamic_cast<KeyHandler*>(c) : nullptr;
}
}  // namespace

Component* KeyboardFocus::current() {
    return holder().get();
}

void KeyboardFocus::set(Component* c) {
    Component* old = holder().get();
    if (old == c) return;
    // Stored before the callbacks, so a nested set() sees the new holder; if it picks another, the
    // check below skips onFocusGained for c.
    holder() = c;
    // The one losing it may hand the focus on (or take it back) from its
    // callback; the last word wins.
    if (auto* k = old ? dynamic_cast<KeyHandler*>(old) : nullptr) k->onFocusLost();
    if (holder().get() != c) return;
    if (auto* k = c ? dynamic_cast<KeyHandler*>(c) : nullptr) k->onFocusGained();
}

void KeyboardFocus::release(const Component* c) {
    if (c && holder().get() == c) set(nullptr);
}

void KeyboardFocus::pressAt(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            KeyHandler* k = handlerOf(c.get());
            if (!k || c->destroyRequested() || !k->takesFocusOnPress()) continue;
            set(c.get());
            // Leaves at once: the callbacks in set() may have changed the component list being
            // walked.
            return;
        }
    }
    set(nullptr);
}

bool KeyboardFocus::sendKey(const KeyEvent& e) {
    KeyHandler* k = handlerOf(current());
    return k && k->onKeyDown(e);
}

bool KeyboardFocus::sendText(const char* utf8) {
    auto* t = dynamic_cast<TextInputHandler*>(handlerOf(current()));
    if (!t || !utf8) return false;
    t->onTextInput(utf8);
    return true;
}

}  // namespace engine
