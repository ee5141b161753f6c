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
// is the mouse or the first finger.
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
    World& world_;
    std::map<int, Pointer> pointers_;
};

}  // namespace engine
