#pragma once
// The connect button of the online lobby screen: unusable until the
// preset-room connection (SmartFoxManager, made here if there is none) is
// up, then usable; pressing it logs in (login()). The name field sets the
// player's name first (setPlayerName); an empty name is made up at login.
//
// The label shows the localized "Connex" and keeps it; "disconnex" is kept
// in `connected` and never shown.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"

class ConnectionProcessManager : public engine::CloneableComponent<ConnectionProcessManager> {
public:
    engine::Ref<engine::Text> buttonText;  // found on the button when enabled
    std::string connected;
    std::string disconnected;
    engine::Ref<engine::Button> button;

    void login();
    void setPlayerName(const engine::InputField& field);

protected:
    void onEnable() override;

private:
    engine::Task waitForConnect();
};
