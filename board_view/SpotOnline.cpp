/*
 * Replays a pointer release from the keyboard: while Space is held, each update builds a pointer
 * event at the target's own position and hands it straight to the target's release handlers, with
 * no press or drag before it.
 */
#include "board_view/SpotOnline.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "rules/board/Board4.h"

void SpotOnline::update() {
    if (!engine::Input::getKey(engine::Key::Space)) return;
    engine::Log::info("keyDown");
    engine::GameObject* target = mygobject.get();
    if (!target) return;
    engine::PointerEvent e;
    e.pressTarget = e.hitObject = target;
    if (auto* rt = target->getComponent<engine::RectTransform>())
        e.position = e.pressPosition = rt->position();
    // Over a snapshot: a handler may add or remove components.
    std::vector<engine::Ref<engine::Component>> handlers;
    for (const auto& c : target->components())
        if (dynamic_cast<engine::PointerUpHandler*>(c.get()) && c->isActiveAndEnabled())
            handlers.emplace_back(c.get());
    // An earlier handler may have removed or disabled this one, so both are checked again just
    // before the call.
    for (auto& ref : handlers)
        if (engine::Component* c = ref.get(); c && c->isActiveAndEnabled())
            dynamic_cast<engine::PointerUpHandler*>(c)->onPointerUp(e);
}

void SpotOnline::OnPointerUpOnline(int, int) {
    Board4::getInstance().deselectPawn();
}
