#include "engine/input/PointerRouter.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Focus.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

template <class H>
bool hasHandler(const GameObject& o) {
    for (const auto& c : o.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !c->destroyRequested())
            return true;
    return false;
}

// The hit object or its nearest ancestor handling H.
template <class H>
GameObject* handlerObject(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        if (hasHandler<H>(*o)) return o;
    return nullptr;
}

// Calls fn on every enabled H of the object, over a snapshot. A handler that
// throws is logged with its object's name and disabled, as the engine does for
// the other hooks, so one faulty control cannot take the frame down.
template <class H, class Fn>
void send(GameObject* o, Fn fn) {
    if (!o) return;
    std::vector<std::pair<H*, Ref<Component>>> handlers;
    for (const auto& c : o->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled())
            handlers.emplace_back(h, Ref<Component>(c.get()));
    for (auto& [h, ref] : handlers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        std::string what;
        try {
            fn(*h);
            continue;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "unknown exception";
        }
        Log::error("Exception in a pointer handler of " + c->gameObject().name() + ": " + what +
                   "; the component is disabled");
        c->setEnabled(false);
    }
}

}  // namespace

GameObject* PointerRouter::hitAt(Vec2 p) const {
    const auto hits = UiSystem::raycast(world_, p);
    return hits.empty() ? nullptr : hits.front();
}

PointerEvent PointerRouter::eventFor(int id, const Pointer& ptr, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = ptr.position;
    e.pressPosition = ptr.pressPosition;
    e.delta = delta;
    e.dragging = ptr.dragging;
    e.pressTarget = ptr.press.get();
    return e;
}

void PointerRouter::pointerDown(int id, Vec2 position) {
    // A press whose release never came (the mouse and the first finger share
    // pointer 0) ends first, without a click. end() erases the entry, so the
    // new press takes a fresh one.
    if (auto old = pointers_.find(id); old != pointers_.end() && old->second.down)
        end(id, old->second.position, false);
    Pointer& ptr = pointers_[id];
    ptr = Pointer{};
    ptr.down = true;
    ptr.position = ptr.pressPosition = position;
    GameObject* hit = hitAt(position);
    // The press goes to the nearest object handling presses or clicks, so a
    // click-only row keeps its press (and its click) inside a list that
    // handles presses itself.
    GameObject* click = handlerObject<PointerClickHandler>(hit);
    GameObject* press = nullptr;
    for (GameObject* o = hit; o && !press; o = o->parent())
        if (o == click || hasHandler<PointerDownHandler>(*o)) press = o;
    if (!press) press = handlerObject<PointerUpHandler>(hit);
    // A press anywhere but on the field being edited ends the edit; a press
    // on a field or a list gives it the keyboard.
    KeyboardFocus::pressAt(hit);
    ptr.press = press;
    ptr.drag = handlerObject<DragHandler>(hit);
    ptr.eligibleForClick = true;
    PointerEvent e = eventFor(id, ptr, {});
    e.hitObject = hit;
    // Game time may stand still (a pause); double clicks go by real time.
    const double now = Engine::instance().time().unscaledTime();
    LastPress& last = lastPress_[id];
    const bool again = press && last.object.get() == press && now - last.time <= kMultiClickTime &&
                       (position - last.position).length() <= kMultiClickDistance;
    last.count = again ? last.count + 1 : 1;
    last.object = press;
    last.position = position;
    last.time = now;
    e.clickCount = last.count;
    send<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void PointerRouter::pointerMove(int id, Vec2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& ptr = it->second;
    const Vec2 delta = position - ptr.position;
    ptr.position = position;
    GameObject* drag = ptr.drag.get();
    if (!drag) return;
    if (!ptr.dragging && (position - ptr.pressPosition).length() >= kDragThreshold) {
        ptr.dragging = true;
        PointerEvent begin = eventFor(id, ptr, delta);
        send<DragHandler>(drag, [&](DragHandler& h) { h.onBeginDrag(begin); });
        if (GameObject* press = ptr.press.get(); press && press != drag) {
            PointerEvent up = eventFor(id, ptr, delta);
            send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(up); });
            ptr.press.reset();
            ptr.eligibleForClick = false;
        }
    }
    if (ptr.dragging) {
        PointerEvent e = eventFor(id, ptr, delta);
        send<DragHandler>(ptr.drag.get(), [&](DragHandler& h) { h.onDrag(e); });
    }
}

void PointerRouter::pointerUp(int id, Vec2 position) {
    end(id, position, true);
}

void PointerRouter::end(int id, Vec2 position, bool mayClick) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.down) return;
    if (position != it->second.position) pointerMove(id, position);
    Pointer ptr = it->second;
    pointers_.erase(it);
    ptr.position = position;
    GameObject* hit = hitAt(position);
    PointerEvent e = eventFor(id, ptr, {});
    e.hitObject = hit;
    GameObject* press = ptr.press.get();
    send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    if (press && mayClick && ptr.eligibleForClick &&
        handlerObject<PointerClickHandler>(hit) == press)
        send<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    if (ptr.dragging) send<DragHandler>(ptr.drag.get(), [&](DragHandler& h) { h.onEndDrag(e); });
}

void PointerRouter::scroll(Vec2 position, float steps) {
    GameObject* target = handlerObject<ScrollHandler>(hitAt(position));
    PointerEvent e;
    e.position = position;
    e.scrollDelta = steps;
    send<ScrollHandler>(target, [&](ScrollHandler& h) { h.onScroll(e); });
}

void PointerRouter::cancelAll() {
    std::vector<std::pair<int, Vec2>> down;
    for (const auto& [id, p] : pointers_)
        if (p.down) down.emplace_back(id, p.position);
    for (const auto& [id, pos] : down) end(id, pos, false);
}

GameObject* PointerRouter::pressedObject(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : it->second.press.get();
}

bool PointerRouter::dragging(int id) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() && it->second.dragging;
}

}  // namespace engine
