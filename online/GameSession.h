#pragma once
// The online game as one connection sees it, whichever lobby made that
// connection: who the partner is, how the move codes are read with that
// partner (gameserver/protocol/MoveCodes.h), what arrived before the game
// could take it, and the sending of this device's own moves.
//
// It sits on the connection's object (SmartFoxManager's, LoginInterface's),
// which feeds it: announce() after the login, enteredRoom() after each room
// join, received() for each variables update. Nothing here knows the board
// or the scene: the game scene's bridge (OnlineController) subscribes to
// `peerMessage` and says, through expectGame(), when the game can take a
// message. Until it can (the scene still loading, no first turn yet), the
// partner's messages are kept, read as the partner spoke them on arrival,
// up to kMaxEarlyMoves, and handed over in order once it can; entering
// another room drops them.
//
// The session whose connection last entered a game room, while it is still
// in it, is current(): the in-game parts reach it there, once, and keep it.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "gameserver/client/Client.h"
#include "gameserver/protocol/MoveCodes.h"
#include "online/MoveMessage.h"

enum class MoveReading {
    Table,           // gameserver::MoveCode
    OlderHostRooms,  // 4 to 7 as gameserver::LegacyHostRoomCode; no 3, no 8 to 10
};

// A message of the partner, read by meaning.
struct PeerMessage {
    enum class Act {
        Step,
        EndOfTurn,
        CaptureChoice,
        DrawOffer,
        DrawAccepted,
        DrawRefused,
        GameOver,
        Pause,
        Resume,
        Unknown,
    };
    Act act = Act::Unknown;
    int player = 0;  // who answered a draw; the winner of a game over (3 a draw)
    MoveMessage message;
};

PeerMessage readMessage(const MoveMessage& message, MoveReading reading);

class GameSession : public engine::Component {
public:
    static constexpr std::size_t kMaxEarlyMoves = 256;

    // Set once by the connection's owner: its client while it holds one (the
    // session sends and looks only while it is logged in), the name of its
    // lobby room, and whether it plays in host rooms.
    void bind(std::function<gameserver::Client*()> client, std::string lobbyRoom, bool hostRooms);

    static GameSession* current();

    // --- fed by the connection's owner
    // Tells every room this device enters that it reads the one table.
    void announce();
    // A room join: kept messages belong to the room left; a game room makes
    // this session the current one.
    void enteredRoom();
    void received(const gameserver::UserVariablesUpdateEvent& e);

    // --- for the game's parts
    gameserver::Client* client() const;  // while logged in
    // The client's current room when it is a game room.
    gameserver::RoomPtr gameRoom() const;
    const std::string& lobbyRoom() const { return lobbyRoom_; }
    bool hostRooms() const { return hostRooms_; }
    // The reading shared with the partner of the current game room: the
    // table, unless a host-room partner has not announced it.
    MoveReading reading() const;
    // The name this device plays under, once logged in.
    std::string playerName() const;
    // Sends one message of this device (only while the scene's match is online, see
    // MoveMessages::send); false when nothing went.
    bool send(gameserver::MoveCode code, int fromCol = 0, int fromRow = 0, int toCol = 0,
              int toRow = 0);
    bool send(gameserver::LegacyHostRoomCode code);
    bool sendRaw(const MoveMessage& message);

    // The game's bridge: `ready` says when the game can take the partner's
    // messages; they come through `peerMessage`. endGame() stops the hand-over.
    void expectGame(std::function<bool()> ready) { ready_ = std::move(ready); }
    void endGame() { ready_ = nullptr; }
    engine::OwnedEvent<GameSession, const PeerMessage&> peerMessage;
    // True while `peerMessage` fires: what the game does then answers the
    // partner's message and is no message of this device's.
    bool playingPeerMessage() const { return playing_ > 0; }
    // Messages of the partner wait for the game.
    bool keepsMessages() const { return !early_.empty(); }

protected:
    void update() override;

private:
    bool gameReady() const { return ready_ && ready_(); }
    void handOver(const PeerMessage& m);

    static engine::Ref<GameSession> current_;
    std::function<gameserver::Client*()> client_;
    std::function<bool()> ready_;
    std::string lobbyRoom_;
    bool hostRooms_ = false;
    int playing_ = 0;  // nested hand-overs
    // Read on arrival: the partner who says how may have left by the hand-over.
    std::deque<PeerMessage> early_;
};
