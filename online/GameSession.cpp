/*
 * Carries one connection's game messages between the network client and the game. Incoming
 * variable changes are filtered, translated by readMessage and either handed to the subscribers at
 * once or queued until the game is ready; update then plays the queue in order of arrival.
 * Outgoing codes all pass through sendRaw. Calls find the client through the function given to
 * bind, so bind must come first, and entering a game room makes the session the current one.
 */
#include "online/GameSession.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using gameserver::LegacyHostRoomCode;
using gameserver::MoveCode;

engine::Ref<GameSession> GameSession::current_;

// Translates wire numbers into acts under the peer's reading. A code that the reading doesn't know
// leaves the act at its default, with the raw message still attached.
PeerMessage readMessage(const MoveMessage& m, MoveReading reading) {
    using Act = PeerMessage::Act;
    PeerMessage out;
    out.message = m;
    if (reading == MoveReading::OlderHostRooms) {
        // The older codes are tried first, because the same numbers can mean draw steps in the
        // table.
        switch (static_cast<LegacyHostRoomCode>(m.turn)) {
            case LegacyHostRoomCode::Pause:
                out.act = Act::Pause;
                return out;
            case LegacyHostRoomCode::Resume:
                out.act = Act::Resume;
                return out;
            case LegacyHostRoomCode::BlackGaveUp:
                out.act = Act::GameOver;
                // The player of a GameOver is the winner, so black giving up yields 1, white.
                out.player = 1;
                return out;
            case LegacyHostRoomCode::WhiteGaveUp:
                out.act = Act::GameOver;
                out.player = 2;
                return out;
        }
        // Only the steps are shared with the table.
        if (const auto code = gameserver::moveCode(m.turn); !code || !gameserver::isStep(*code))
            return out;
    }
    const auto code = gameserver::moveCode(m.turn);
    if (!code) return out;
    switch (*code) {
        case MoveCode::Step:
            out.act = Act::Step;
            break;
        case MoveCode::EndOfTurn:
            out.act = Act::EndOfTurn;
            break;
        case MoveCode::CaptureChoice:
            out.act = Act::CaptureChoice;
            break;
        case MoveCode::DrawOffer:
            out.act = Act::DrawOffer;
            break;
        case MoveCode::WhiteAcceptsDraw:
        case MoveCode::BlackAcceptsDraw:
            out.act = Act::DrawAccepted;
            out.player = *code == MoveCode::WhiteAcceptsDraw ? 1 : 2;
            break;
        case MoveCode::WhiteRefusesDraw:
        case MoveCode::BlackRefusesDraw:
            out.act = Act::DrawRefused;
            out.player = *code == MoveCode::WhiteRefusesDraw ? 1 : 2;
            break;
        case MoveCode::BlackWins:
            out.act = Act::GameOver;
            out.player = 2;
            break;
        case MoveCode::WhiteWins:
            out.act = Act::GameOver;
            out.player = 1;
            break;
        case MoveCode::Drawn:
            out.act = Act::GameOver;
            // 3 stands for no winner, beside 1 for white and 2 for black.
            out.player = 3;
            break;
    }
    return out;
}

void GameSession::bind(std::function<gameserver::Client*()> client, std::string lobbyRoom,
                       bool hostRooms) {
    client_ = std::move(client);
    lobbyRoom_ = std::move(lobbyRoom);
    hostRooms_ = hostRooms;
}

// The stored session isn't cleared on leaving a room; each call checks instead that it is alive
// and still in a game room.
GameSession* GameSession::current() {
    GameSession* s = current_.get();
    if (!s || s->destroyRequested() || s->gameObject().destroyRequested()) return nullptr;
    return s->gameRoom() ? s : nullptr;
}

gameserver::Client* GameSession::client() const {
    gameserver::Client* c = client_ ? client_() : nullptr;
    return c && c->isLoggedIn() ? c : nullptr;
}

// Only the first joined room counts, and the lobby is excluded by name even if it is flagged as a
// game.
gameserver::RoomPtr GameSession::gameRoom() const {
    gameserver::Client* c = client();
    if (!c) return nullptr;
    const auto joined = c->joinedRooms();
    if (joined.empty() || !joined.front()->isGame() || joined.front()->name() == lobbyRoom_)
        return nullptr;
    return joined.front();
}

// The answer can change while in a room: until a peer that announced the table is in the user
// list, host rooms are read the older way.
MoveReading GameSession::reading() const {
    if (!hostRooms_) return MoveReading::Table;
    const gameserver::RoomPtr room = gameRoom();
    gameserver::Client* c = client();
    if (!room || !c) return MoveReading::OlderHostRooms;
    for (const gameserver::UserPtr& user : room->userList()) {
        if (user == c->mySelf()) continue;
        if (user->variable(gameserver::kMoveTableVariable) == 1) return MoveReading::Table;
    }
    return MoveReading::OlderHostRooms;
}

std::string GameSession::playerName() const {
    gameserver::Client* c = client();
    return c && c->mySelf() ? c->mySelf()->name() : std::string();
}

void GameSession::announce() {
    // Set outside any room, it reaches nobody now and every room's user list later.
    if (gameserver::Client* c = client())
        c->setUserVariables({{gameserver::kMoveTableVariable, 1}});
}

void GameSession::enteredRoom() {
    // What the last room's opponent sent belongs to no game of this room.
    early_.clear();
    if (gameRoom()) current_ = this;
}

bool GameSession::sendRaw(const MoveMessage& message) {
    // Before the login the server would only answer with a warning.
    return MoveMessages::send(client(), message);
}

bool GameSession::send(MoveCode code, int fromCol, int fromRow, int toCol, int toRow) {
    return sendRaw(MoveMessage{gameserver::wireValue(code), fromCol, fromRow, toCol, toRow});
}

bool GameSession::send(LegacyHostRoomCode code) {
    return sendRaw(MoveMessage{gameserver::wireValue(code)});
}

void GameSession::received(const gameserver::UserVariablesUpdateEvent& e) {
    engine::Log::info("move recieved");
    gameserver::Client* c = client();
    if (!c || !e.user || e.user == c->mySelf()) return;
    if (!MoveMessages::fromGamePartner(*c, e.user)) {
        engine::Log::warning("Move of " + e.user->name() +
                             " ignored: not the other player of this game room");
        return;
    }
    // A change of other variables is no move.
    if (std::find(e.changedVars.begin(), e.changedVars.end(), gameserver::kMoveCodeVariable) ==
        e.changedVars.end())
        return;
    const std::optional<MoveMessage> m = MoveMessages::read(*e.user);
    if (!m) return;
    engine::Log::info("Move " + std::to_string(m->turn) + " " + MoveMessages::describe(*m));
    // A message also queues while earlier ones wait, even if the game has become ready, so it
    // can't overtake them.
    if (!early_.empty() || !gameReady()) {
        if (early_.size() >= kMaxEarlyMoves) {
            engine::Log::warning("Move dropped: the game has not started");
            return;
        }
        // Translated on arrival, so the reading in force now applies even if the peer has left by
        // the time it is played.
        early_.push_back(readMessage(*m, reading()));
        return;
    }
    handOver(readMessage(*m, reading()));
}

void GameSession::update() {
    if (early_.empty() || !gameReady()) return;
    engine::Log::info("Playing " + std::to_string(early_.size()) +
                      " move(s) received before the game started");
    // Readiness is checked before each message, as playing one may end it; the rest then stay
    // queued.
    while (!early_.empty() && gameReady()) {
        // Copied and removed before it is played, so a subscriber that changes the queue can't
        // invalidate it or have it played twice.
        const PeerMessage m = early_.front();
        early_.pop_front();
        handOver(m);
    }
}

// Marks the time during which subscribers act on a peer's message, so that code reacting to it,
// such as the draw dialog, doesn't send the same step back.
void GameSession::handOver(const PeerMessage& m) {
    MoveMessages::logTimingOf("played", m.message);
    // Lowered even if a subscriber throws.
    struct Playing {
        // A counter and not a flag: if playing one message leads to another, the inner end must
        // not clear the outer mark.
        int& depth;
        explicit Playing(int& d) : depth(d) { ++depth; }
        ~Playing() { --depth; }
    } playing(playing_);
    peerMessage(m);
}
