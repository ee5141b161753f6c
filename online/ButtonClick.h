#pragma once
// A room button of the host-room lobby. Released on, it makes this device
// the client (stored "imclient" := 1, saved) and enters the host's room
// named by the button (the host-room client on `onlineManager`,
// chooseHostRoom); the online screen manager hides the lobby layout on it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

class ButtonClick : public engine::CloneableComponent<ButtonClick>,
                    public engine::PointerUpHandler {
public:
    engine::Ref<engine::GameObject> onlineManager;  // carries the host-room client

    void onPointerUp(engine::PointerEvent& e) override;
    // What a release does.
    void click();

};
