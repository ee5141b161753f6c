#pragma once
// A room button of the host-room lobby. Released on, it makes this device
// the client (stored "imclient" := 1, saved), enters the host's room named
// by the button (the host-room client on `onlineManager`, JoinRoom) and
// hides the lobby layout (the online screen manager's beginGame()).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

class OnlineUIManager;

class ButtonClick : public engine::CloneableComponent<ButtonClick>,
                    public engine::PointerUpHandler {
public:
    engine::Ref<OnlineUIManager> uiManager;         // found each time it is enabled
    engine::Ref<engine::GameObject> onlineManager;  // carries the host-room client

    void onPointerUp(engine::PointerEvent& e) override;
    // What a release does.
    void click();

protected:
    void onEnable() override;
};
