#pragma once
// The preset-room lobby's list: once the player is logged in, one line
// (a copy of RoomButtonModel, which carries a RoomInfoDisplay) per game room
// of the zone, in the zone's order, under this component's object; "Lobby"
// gets none. Built once when the component starts: rooms added later get no
// line.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class DisplayRoomsList : public engine::CloneableComponent<DisplayRoomsList> {
public:
    engine::Ref<engine::GameObject> RoomButtonModel;

protected:
    void start() override;

private:
    engine::Task refresh();
};
