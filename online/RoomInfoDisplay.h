#pragma once
// One line of the preset-room lobby: a game room's name, its occupancy out of
// two, and a button that joins the room or, on the player's own room (or
// when no room is joined at all), leaves it for "Lobby".
//
// Every fixed step it reads the room from SmartFoxManager's client. When the
// room's user list holds two users, which happens only on the two devices in
// the room, the line launches the game once while it stays enabled: the
// first user plays white ("nameJWhite"), the second black ("nameJBlack"),
// and the scene loader loads the board theme of stored "miniName"
// ("SIMPLEWOOD" when none is stored).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "gameserver/client/Client.h"

class RoomInfoDisplay : public engine::CloneableComponent<RoomInfoDisplay> {
public:
    engine::Ref<engine::Text> roomName;  // the room's name, the key of the line
    engine::Ref<engine::Text> playerCount;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<engine::Button> button;
    bool gameLaunched = false;

    void setRoomName(const std::string& s);
    // Bound to the line's button.
    void joinRoom();

    // Stores the players of a full room and loads the game scene.
    static void launchGame(const gameserver::Room& room);

protected:
    void onEnable() override;
    void fixedUpdate() override;
};
