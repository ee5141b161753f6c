#pragma once
// Pointer events delivered to interface components. A component receives an
// event by also deriving from the matching handler; the router looks for the
// handler on the object hit and then up its parents.
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

namespace engine {

class GameObject;

struct PointerEvent {
    int pointerId = 0;  // 0: mouse or the first finger
    Vec2 position;      // screen pixels, y up
    Vec2 delta;         // since the previous event of this pointer
    Vec2 pressPosition;
    float scrollDelta = 0.0f;  // wheel steps, positive away from the user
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
// Receives typed text and editing keys while it has the keyboard focus.
class TextInputHandler {
public:
    virtual ~TextInputHandler() = default;
    virtual void onTextInput(const char* utf8) = 0;
    virtual void onBackspace() = 0;
    virtual void onSubmit() = 0;
    virtual void onFocusLost() = 0;
};

}  // namespace engine
