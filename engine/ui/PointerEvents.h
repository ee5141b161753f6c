#pragma once
// Pointer events delivered to interface components. A component receives an
// event by also deriving from the matching handler; the router looks for the
// handler on the object hit and then up its parents.
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/ui/Keys.h"

namespace engine {

class GameObject;

struct PointerEvent {
    int pointerId = 0;  // 0: mouse or the first finger
    Vec2 position;      // screen pixels, y up
    Vec2 delta;         // since the previous event of this pointer
    Vec2 pressPosition;
    float scrollDelta = 0.0f;  // wheel steps, positive away from the user
    int clickCount = 1;        // 2 for the second press of a double click, 3 for a triple
    bool dragging = false;
    GameObject* pressTarget = nullptr;  // the object that took the press
    GameObject* hitObject = nullptr;    // topmost raycast target under the pointer
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEvent& e) = 0;
};
// onBeginDrag, then onDrag for each move, then onEndDrag, all on the object
// that took the drag when the pointer went down.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(PointerEvent& e) {}
    virtual void onDrag(PointerEvent& e) = 0;
    virtual void onEndDrag(PointerEvent& e) {}
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEvent& e) = 0;
};
// Receives keys while it holds the keyboard focus (see KeyboardFocus).
class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    // True when the key was used: it then goes no further (the page behind
    // does not see it).
    virtual bool onKeyDown(const KeyEvent& e) = 0;
    // Whether a press on the object (or on what it holds) gives it the focus.
    virtual bool takesFocusOnPress() const { return true; }
    virtual void onFocusGained() {}
    virtual void onFocusLost() {}
};
// Also receives the text typed while it holds the focus.
class TextInputHandler : public KeyHandler {
public:
    virtual void onTextInput(const char* utf8) = 0;
};

}  // namespace engine
