#pragma once
// The lobby scene "OnlineLobby": online play before a game.
//
// Pages (UIScreenManager, 1920 x 1080 reference canvas):
//   "Connect"    the player's name, the connect button (usable once the
//                preset-room connection is up) and a status line; a button
//                to the host-room lobby; Back to the home menu.
//   "Rooms"      shown once logged in: the preset rooms of "quillonMMOV4",
//                one line each with its occupancy and join / leave, and the
//                counters (players, rooms) with the player's name.
//   "HostRooms"  the host-room lobby of "quillonHostRooms": it launches its
//                own client when the page opens; once logged in it shows
//                the create button, the open host rooms (a button each
//                joins that host) and the chat, which shows
//                `messageHistory`. Cancel goes back one page.
// A connection that the server closes before the login (it allows a few
// seconds) is made again, so the connect button comes back.
// The link dialog covers every page while the connection the page uses
// (the host-room client's on "HostRooms", the preset-room one elsewhere)
// is lost and being made again ("Connection lost — reconnecting…"), or
// could not be made at all: the reason, Retry, and Back to the home menu.
// The waiting dialog covers the rooms page while the player's preset room
// waits for a second player; its Cancel leaves the room.
//
// OnlineLobbyRefs names every part for the scene tests and the autoplay
// driver.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"

class ConnectionProcessManager;
class OnlineUIManager;
class SmartFoxManager;
class UIScreenManager;

// The preset-room lobby's flow: the status line, the page change at login,
// the waiting dialog; and what the connect page's buttons do.
class OnlineLobbyRefs : public engine::CloneableComponent<OnlineLobbyRefs> {
public:
    engine::Ref<UIScreenManager> screens;
    engine::Ref<ConnectionProcessManager> connection;
    engine::Ref<engine::InputField> nameField;
    engine::Ref<engine::Button> connectButton, hostRoomsButton;
    engine::Ref<engine::Text> status;
    engine::Ref<engine::GameObject> roomList;       // the preset rooms' lines
    engine::Ref<engine::GameObject> waitingDialog;  // over the rooms page
    engine::Ref<engine::Button> cancelWaiting;
    engine::Ref<OnlineUIManager> hostRooms;  // the host-room page's screen manager
    engine::Ref<engine::Button> createRoom, sendChat;
    engine::Ref<engine::InputField> chatInput;
    engine::Ref<engine::Text> chatText;
    engine::Ref<engine::GameObject> linkDialog;
    engine::Ref<engine::Text> linkTitle, linkReason;
    engine::Ref<engine::Button> retry;

    // The connect button: the name field's name, then the login.
    void connect();
    // The host-room page, its client launched and connecting.
    void openHostRooms();
    // Leaves the preset room the player waits in.
    void leaveWaitingRoom();
    // The link dialog's Retry: the connection of the page, now.
    void retryConnection();

protected:
    void update() override;

private:
    bool roomsShown_ = false;
    std::string statusKey_;
    std::size_t lines_ = 0;
    void showLink();
    bool onHostRooms() const;
    std::string linkShown_;
};

// Binds the button on its object to the RoomInfoDisplay of its line, so that
// a copied line joins its own room. (A host-room button needs no binding:
// its ButtonClick answers the pointer's release itself.)
class RoomLineButton : public engine::CloneableComponent<RoomLineButton> {
public:
    RoomLineButton() = default;
    // A copy binds its own button when it is enabled.
    RoomLineButton(const RoomLineButton& o) : CloneableComponent(o) {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Subscription click_;
};

void buildOnlineLobby(engine::SceneBuild& scene);
