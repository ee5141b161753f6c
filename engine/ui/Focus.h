#pragma once
// The keyboard focus: the one component that receives the editing and
// navigation keys (a text field being edited, a list last pressed, an open
// drop-down list). A press gives the focus to the nearest component at or
// above the pressed object that takes it, or takes the focus away when there
// is none; the key router sends keys to the holder.
namespace engine {

class Component;
class GameObject;
struct KeyEvent;

class KeyboardFocus {
public:
    // The holder, or null (also once it has been freed).
    static Component* current();
    // Gives the focus to c, a component that is also a KeyHandler (null: to
    // no one). The one before gets onFocusLost first, then c onFocusGained.
    static void set(Component* c);
    // Takes the focus from c if c holds it.
    static void release(const Component* c);
    // What a press on hit does to the focus (hit may be null).
    static void pressAt(GameObject* hit);
    // To the holder; false when it did not use the key (or no one holds the
    // focus, or the holder is inactive).
    static bool sendKey(const KeyEvent& e);
    static bool sendText(const char* utf8);
};

}  // namespace engine
