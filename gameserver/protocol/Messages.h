#pragma once
// Every request a client sends and every reply or event the server sends, as
// plain structs, with their JSON encoding. Decoding never throws: a malformed
// payload comes back as an error value naming what was wrong.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "gameserver/protocol/Limits.h"

namespace gameserver {

// The version the client library speaks. The server speaks every version up
// to kMaxProtocolVersion; version 2 adds the referee's messages (matchStart,
// refused, seat, matchEnd), which a version-1 connection receives as
// `warning` texts instead.
inline constexpr int kProtocolVersion = 1;
inline constexpr int kMaxProtocolVersion = 2;
inline constexpr int kRefereeProtocolVersion = 2;

using VarList = std::vector<std::pair<std::string, std::int32_t>>;

struct UserInfo {
    std::int32_t id = 0;
    std::string name;
    VarList vars;
    bool operator==(const UserInfo&) const = default;
};

struct RoomInfo {
    std::int32_t id = 0;
    std::string name;
    bool isGame = false;
    std::int32_t maxUsers = 0;
    std::int32_t maxSpectators = 0;
    std::int32_t userCount = 0;
    std::uint64_t seq = 0;        // the room's event sequence number at the time of writing
    std::vector<UserInfo> users;  // only filled in a join reply, in join order
    bool operator==(const RoomInfo&) const = default;
};

namespace msg {
// Client to server.
struct Hello {
    std::int32_t version = kProtocolVersion;
    bool operator==(const Hello&) const = default;
};
struct Login {
    std::string name, password, zone;
    bool operator==(const Login&) const = default;
};
// A login as the player of a session token an earlier login was given
// (version 2): the same name, and with it that player's seat in a game in
// progress. Answered as a login is.
struct Resume {
    std::string token, zone;
    bool operator==(const Resume&) const = default;
};
struct Logout {
    bool operator==(const Logout&) const = default;
};
struct JoinRoom {
    std::string room;
    bool operator==(const JoinRoom&) const = default;
};
struct CreateRoom {
    std::string name;
    bool isGame = true;
    std::int32_t maxUsers = 2;
    std::int32_t maxSpectators = 0;
    bool operator==(const CreateRoom&) const = default;
};
struct SetUserVariables {
    VarList vars;
    bool operator==(const SetUserVariables&) const = default;
};
struct SendPublicMessage {
    std::string text;
    bool operator==(const SendPublicMessage&) const = default;
};
struct Ping {
    bool operator==(const Ping&) const = default;
};

// Server to client.
struct Welcome {
    std::int32_t version = kProtocolVersion;
    std::int32_t session = 0;
    bool operator==(const Welcome&) const = default;
};
struct RoomList {
    std::vector<RoomInfo> rooms;
    bool operator==(const RoomList&) const = default;
};  // precedes LoginOk, maybe in parts
struct LoginOk {
    UserInfo user;
    std::string zone;
    bool operator==(const LoginOk&) const = default;
};
struct LoginError {
    std::string message;
    bool operator==(const LoginError&) const = default;
};
struct LogoutOk {
    bool operator==(const LogoutOk&) const = default;
};
struct RoomAdded {
    RoomInfo room;
    bool operator==(const RoomAdded&) const = default;
};
struct RoomRemoved {
    std::int32_t room = 0;
    bool operator==(const RoomRemoved&) const = default;
};
struct RoomUserCount {
    std::int32_t room = 0;
    std::int32_t userCount = 0;
    std::uint64_t seq = 0;
    bool operator==(const RoomUserCount&) const = default;
};
// The user counts of the rooms that changed since the last such message (the
// server gathers changes for a few tens of milliseconds).
struct UserCountChange {
    std::vector<RoomUserCount> counts;
    bool operator==(const UserCountChange&) const = default;
};
struct RoomJoined {
    RoomInfo room;
    bool operator==(const RoomJoined&) const = default;
};
struct RoomJoinError {
    std::string room, message;
    bool operator==(const RoomJoinError&) const = default;
};
struct RoomCreateError {
    std::string room, message;
    bool operator==(const RoomCreateError&) const = default;
};
struct UserEntered {
    std::int32_t room = 0;
    std::uint64_t seq = 0;
    UserInfo user;
    bool operator==(const UserEntered&) const = default;
};
struct UserLeft {
    std::int32_t room = 0;
    std::uint64_t seq = 0;
    std::int32_t user = 0;
    bool operator==(const UserLeft&) const = default;
};
// `vars` holds the variables the request set, with their new values. Sent to
// the other users of the sender's room; the sender's client has applied them.
struct UserVariablesUpdate {
    std::int32_t room = 0;
    std::uint64_t seq = 0;
    std::int32_t user = 0;
    VarList vars;
    bool operator==(const UserVariablesUpdate&) const = default;
};
struct PublicMessage {
    std::int32_t room = 0;
    std::uint64_t seq = 0;
    std::int32_t sender = 0;
    std::string text;
    bool operator==(const PublicMessage&) const = default;
};
struct Warning {
    std::string message;
    bool operator==(const Warning&) const = default;
};
struct Pong {
    bool operator==(const Pong&) const = default;
};
// The referee of a game room (version 2). The room holds two seats: the
// first user to be in it plays white and moves first.
struct MatchStart {
    std::int32_t room = 0;
    std::int32_t white = 0;  // user ids
    std::int32_t black = 0;
    std::int32_t toMove = 1;
    bool operator==(const MatchStart&) const = default;
};
// To the sender only: its move variables were not played and reached nobody.
struct StepRefused {
    std::int32_t room = 0;
    std::int32_t code = 0;  // the "turn" value of the request
    std::string reason;
    bool operator==(const StepRefused&) const = default;
};
// A seat of the room's game lost its connection, fell silent, left, or is
// back. While away, the other seat wins by abandonment in `graceMs`.
struct SeatStatus {
    std::int32_t room = 0;
    std::int32_t user = 0;
    bool connected = false;
    std::int32_t graceMs = 0;  // 0 when connected
    bool operator==(const SeatStatus&) const = default;
};
// After a login (version 2, a server with a data folder): the token that
// lets a later connection come back as this player (Resume). Each
// token serves once; every login brings a new one.
struct SessionToken {
    std::string token;
    bool operator==(const SessionToken&) const = default;
};
// To a player who came back to its seat: the room's game as the server holds
// it, for its client to rebuild the board from (version 2).
struct MatchState {
    std::int32_t room = 0;
    std::int32_t white = 0;  // user ids, the returning player's new id included
    std::int32_t black = 0;
    std::int32_t toMove = 1;
    std::string record;  // the record so far in the game's notation
    bool operator==(const MatchState&) const = default;
};
// The server's result of the room's game, to every user of the room.
struct MatchEnd {
    std::int32_t room = 0;
    std::int32_t winner = 0;  // 1 white, 2 black, 3 nobody (a draw)
    std::string reason;       // "board", "gaveUp", "drawAgreed", "timedOut", "abandoned"
    std::string result;       // as the record writes it: "white wins", "black gives up", ...
    std::string record;       // the whole record in the game's notation
    bool operator==(const MatchEnd&) const = default;
};
// Last frame before the server closes the connection. `reason` is one of the
// texts of CloseReason; a client passes on any other text unchanged.
struct Bye {
    std::string reason;
    bool operator==(const Bye&) const = default;
};
}  // namespace msg

// Why the server closes a connection.
enum class CloseReason {
    Idle,           // a logged-in connection was silent for the idle time-out
    LoginTimeout,   // not logged in within the login time-out
    Flood,          // past the request-rate limit
    ProtocolError,  // a frame or request the protocol does not allow
    Version,        // a protocol version the server does not speak
    Shutdown,       // the server is stopping
    ServerFull,     // past the connection limit
};
// The reason as a bye frame carries it ("idle", "login timeout", ...).
std::string_view closeReasonText(CloseReason reason);
msg::Bye byeFor(CloseReason reason);

using ClientMessage =
    std::variant<msg::Hello, msg::Login, msg::Logout, msg::JoinRoom, msg::CreateRoom,
                 msg::SetUserVariables, msg::SendPublicMessage, msg::Ping, msg::Resume>;
using ServerMessage =
    std::variant<msg::Welcome, msg::RoomList, msg::LoginOk, msg::LoginError, msg::LogoutOk,
                 msg::RoomAdded, msg::RoomRemoved, msg::UserCountChange, msg::RoomJoined,
                 msg::RoomJoinError, msg::RoomCreateError, msg::UserEntered, msg::UserLeft,
                 msg::UserVariablesUpdate, msg::PublicMessage, msg::Warning, msg::Pong, msg::Bye,
                 msg::MatchStart, msg::StepRefused, msg::SeatStatus, msg::MatchEnd,
                 msg::SessionToken, msg::MatchState>;

// A decoded value or the reason it could not be decoded.
template <class T>
class Decoded {
public:
    Decoded(T value) : value_(std::move(value)) {}
    static Decoded failure(std::string error) {
        Decoded d;
        d.error_ = std::move(error);
        return d;
    }
    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const std::string& error() const { return error_; }

private:
    Decoded() = default;
    std::optional<T> value_;
    std::string error_;
};

// JSON text of a message (no frame header). Strings that are not valid UTF-8
// are written with replacement characters, never rejected.
std::string encode(const ClientMessage& message);
std::string encode(const ServerMessage& message);
// Header + JSON.
std::string encodeFrame(const ClientMessage& message);
std::string encodeFrame(const ServerMessage& message);

Decoded<ClientMessage> decodeClientMessage(std::string_view json);
Decoded<ServerMessage> decodeServerMessage(std::string_view json);

// The "t" tag of a message, for log lines.
std::string_view typeName(const ClientMessage& message);
std::string_view typeName(const ServerMessage& message);

}  // namespace gameserver
