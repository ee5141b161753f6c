#pragma once
// The small labels of the preset-room lobby, each on the object of its own
// label and refreshed every fixed step from SmartFoxManager's client; each
// shows "..." while the player is not logged in.
//   DisplayPlayerCount  the number of users the client knows
//   DisplayRoomCount    the number of rooms of the zone, "Lobby" included
//   DispName            the player's name, as the server settled it
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

class SmartFoxManager;

// What the three have in common: find the label at start, show a text each step.
class LobbyCounter : public engine::Component {
public:
    engine::Ref<engine::Text> text;

protected:
    void start() override;
    void fixedUpdate() override;
    virtual std::string valueOf(SmartFoxManager& manager) const = 0;
};

class DisplayPlayerCount : public engine::CloneableComponent<DisplayPlayerCount, LobbyCounter> {
protected:
    std::string valueOf(SmartFoxManager& manager) const override;
};

class DisplayRoomCount : public engine::CloneableComponent<DisplayRoomCount, LobbyCounter> {
protected:
    std::string valueOf(SmartFoxManager& manager) const override;
};

class DispName : public engine::CloneableComponent<DispName, LobbyCounter> {
protected:
    std::string valueOf(SmartFoxManager& manager) const override;
};
