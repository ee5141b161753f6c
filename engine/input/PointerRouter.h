#pragma once
// Routes pointer presses, drags, releases and clicks to interface components.
//
// On press the topmost raycast target under the pointer is hit; the press goes
// to the first object, from the hit up through its parents, with a press or
// click handler (else a release handler), and the drag to the first with a
// drag handler. Moves
// past kDragThreshold pixels begin the drag; a drag taken by another object
// than the press cancels the press (it gets its release, and no click).
// Release goes to the pressed object; a click follows only when the pointer is
// released over that same object, and never for a cancelled press. Pointers are independent; id 0
// is the mouse or the first finger. A press also moves the keyboard focus
// (KeyboardFocus::pressAt) and counts quick presses of one object as double
// and triple clicks (PointerEvent::clickCount).
#include <map>

#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class World;
class GameObject;

class PointerRouter {
public:
    static constexpr float kDragThreshold = 10.0f;  // screen pixels
    // Presses of one object closer than this in time and place count as a
    // double (triple) click.
    static constexpr double kMultiClickTime = 0.5;       // seconds of real time
    static constexpr float kMultiClickDistance = 16.0f;  // screen pixels

    explicit PointerRouter(World& world) : world_(world) {}

    // Screen pixels, y up.
    void pointerDown(int id, Vec2 position);
    void pointerMove(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);
    // Wheel steps at a position, to the scroll handler under it.
    void scroll(Vec2 position, float steps);
    // Ends every pointer where it is (focus lost, window left): releases and
    // drag ends are sent, never a click.
    void cancelAll();

    GameObject* pressedObject(int id) const;
    bool dragging(int id) const;

private:
    struct Pointer {
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Vec2 position, pressPosition;
        Ref<GameObject> press;
        Ref<GameObject> drag;
    };
    GameObject* hitAt(Vec2 p) const;
    void end(int id, Vec2 position, bool mayClick);
    PointerEvent eventFor(int id, const Pointer& ptr, Vec2 delta) const;
    struct LastPress {
        Ref<GameObject> object;
        Vec2 position;
        double time = 0;
        int count = 0;
    };
    World& world_;
    std::map<int, Pointer> pointers_;
    std::map<int, LastPress> lastPress_;
};

}  // namespace engine
