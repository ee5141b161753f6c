/*
 * Turns message structs into JSON objects tagged with "t" and back again. Encoding visits the
 * variant, writes the tag and lets the Codec of the held type add its fields; the frame overloads
 * then put the length header in front. Decoding checks nesting, parses, and walks the variant's
 * types at compile time until one has the received tag, whose Codec pulls typed fields through a
 * Reader. The first field that fails stops the work, and its text in Reader::error becomes the
 * error of the Decoded result. A field must therefore change in write and read together, or the
 * two sides stop understanding each other.
 */
#include "gameserver/protocol/Messages.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "gameserver/protocol/Frame.h"

namespace gameserver {
namespace {

using nlohmann::json;

// Deeper nesting than any message of ours has is refused before parsing, so a
// hostile frame cannot make the parser or the destructor work hard.
bool nestingWithin(std::string_view text, int limit) {
    // A single pass that counts open brackets and allocates nothing. With a limit of 8, eight
    // nested arrays pass and the ninth opening bracket ends the scan.
    int depth = 0;
    // Brackets inside string literals are text and must not count, so the scan follows quotes.
    // `escaped` covers the one character after a backslash: in "a\"[" the escaped quote does not
    // end the string, so the bracket after it is still text.
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Incremented before the comparison, so `limit` itself is still an accepted depth.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            // Unmatched closing brackets can take this below zero. That does no harm, since the
            // parser stops at the first of them and refuses the text.
            --depth;
        }
    }
    // True says nothing about syntax: unclosed brackets or strings pass here too and are left for
    // the parser to refuse.
    return true;
}

// --- reading fields; every reader returns false and names the field on failure

struct Reader {
    // Borrowed, not copied: the JSON value must outlive the Reader and every pointer that field()
    // returns.
    const json& j;
    // Set by the reader that fails. Callers stop at the first failure, so it describes the
    // earliest bad field in reading order.
    std::string error;

    // Returns a pointer into `j`, or null with the error already set, so callers only have to
    // return false. A field holding JSON null is present and fails later, at the type check.
    const json* field(const char* key) {
        auto it = j.find(key);
        if (it == j.end()) {
            error = std::string("missing field \"") + key + "\"";
            return nullptr;
        }
        return &*it;
    }
    // Returns false itself so that a reader can report and leave in one statement.
    bool fail(const char* key, const char* what) {
        error = std::string("field \"") + key + "\" " + what;
        return false;
    }
    bool str(const char* key, std::string& out) {
        const json* f = field(key);
        if (!f) return false;
        if (!f->is_string()) return fail(key, "is not a string");
        // Reads the stored string by reference, which saves a temporary copy. get_ref throws on
        // another type, so the is_string check has to come first.
        out = f->get_ref<const std::string&>();
        return true;
    }
    bool optStr(const char* key, std::string& out) {
        // An absent field counts as success and leaves `out` as the caller set it. A field that is
        // present must still be a string: null or a number fails.
        if (!j.contains(key)) return true;
        return str(key, out);
    }
    bool boolean(const char* key, bool& out) {
        const json* f = field(key);
        if (!f) return false;
        if (!f->is_boolean()) return fail(key, "is not a boolean");
        out = f->get<bool>();
        return true;
    }
    bool i32(const char* key, std::int32_t& out) {
        const json* f = field(key);
        if (!f) return false;
        return toI32(*f, key, out);
    }
    // Takes the value rather than looking it up, so that array entries can be checked as well;
    // `key` only serves the error text.
    bool toI32(const json& v, const char* key, std::int32_t& out) {
        // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
        // those too, so this branch must come first. Read as signed 64-bit, 18446744073709551615
        // would turn into -1 and slip through the range check below.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return fail(key, "is out of the 32-bit range");
            out = static_cast<std::int32_t>(u);
            return true;
        }
        // From parsed text only negative integers arrive here: -2147483648 is accepted,
        // -2147483649 is refused.
        if (v.is_number_integer()) {
            auto s = v.get<std::int64_t>();
            if (s < std::numeric_limits<std::int32_t>::min() ||
                s > std::numeric_limits<std::int32_t>::max())
                return fail(key, "is out of the 32-bit range");
            out = static_cast<std::int32_t>(s);
            return true;
        }
        // Numbers written with a fraction or exponent are floating point to the parser, so 2.0 is
        // refused although its value is whole.
        return fail(key, "is not an integer");
    }
    bool u64(const char* key, std::uint64_t& out) {
        const json* f = field(key);
        if (!f) return false;
        // Relies on the parser storing every non-negative integer as unsigned; -1 and 1.0 both
        // fail here.
        if (!f->is_number_unsigned()) return fail(key, "is not an unsigned integer");
        out = f->get<std::uint64_t>();
        return true;
    }
    bool vars(const char* key, VarList& out) {
        const json* f = field(key);
        if (!f) return false;
        if (!f->is_array()) return fail(key, "is not an array");
        // The list is replaced, not extended. On failure it keeps the entries read before the bad
        // one, so callers must not use it then.
        out.clear();
        for (const auto& e : *f) {
            // The size test must precede e[0] and e[1], because indexing a const array past its
            // end is undefined. Repeated names are not merged; they stay in order of arrival.
            if (!e.is_array() || e.size() != 2 || !e[0].is_string())
                return fail(key, "holds an entry that is not [name, integer]");
            std::int32_t v = 0;
            if (!toI32(e[1], key, v)) return false;
            out.emplace_back(e[0].get<std::string>(), v);
        }
        return true;
    }
    bool user(const json& v, UserInfo& out) {
        if (!v.is_object()) return fail("user", "is not an object");
        // A nested Reader looks fields up in the user object instead of the message. Its error is
        // passed up with a prefix, for example: user: missing field "id".
        Reader r{v, {}};
        if (!r.i32("id", out.id) || !r.str("name", out.name) || !r.vars("vars", out.vars)) {
            error = "user: " + r.error;
            return false;
        }
        return true;
    }
    bool userField(const char* key, UserInfo& out) {
        const json* f = field(key);
        // When the field is missing, field() has already set the error and user() is not called.
        return f && user(*f, out);
    }
    bool room(const json& v, RoomInfo& out) {
        if (!v.is_object()) return fail("room", "is not an object");
        Reader r{v, {}};
        bool ok = r.i32("id", out.id) && r.str("name", out.name) &&
                  r.boolean("isGame", out.isGame) && r.i32("maxUsers", out.maxUsers) &&
                  r.i32("maxSpectators", out.maxSpectators) && r.i32("userCount", out.userCount) &&
                  r.u64("seq", out.seq);
        // Optional, because roomJson leaves the key out for an empty list. `users` is then not
        // touched, which is an empty list in a freshly made RoomInfo.
        if (ok && v.contains("users")) {
            const json& users = v["users"];
            if (!users.is_array()) {
                ok = r.fail("users", "is not an array");
            } else {
                for (const auto& u : users) {
                    UserInfo info;
                    // Prefixes pile up with depth, so a bad entry reads like: room: user: missing
                    // field "name". One bad user fails the whole room.
                    if (!r.user(u, info)) {
                        ok = false;
                        break;
                    }
                    out.users.push_back(std::move(info));
                }
            }
        }
        if (!ok) error = "room: " + r.error;
        return ok;
    }
    bool roomField(const char* key, RoomInfo& out) {
        const json* f = field(key);
        return f && room(*f, out);
    }
};

// --- writing

json varsJson(const VarList& vars) {
    // Starts as an explicit array so that no variables are written as [] and not as null, which
    // Reader::vars would refuse.
    json a = json::array();
    for (const auto& [k, v] : vars) a.push_back(json::array({k, v}));
    return a;
}
json userJson(const UserInfo& u) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
    // an array.
    return json{{"id", u.id}, {"name", u.name}, {"vars", varsJson(u.vars)}};
}
json roomJson(const RoomInfo& r) {
    json j{{"id", r.id},
           {"name", r.name},
           {"isGame", r.isGame},
           {"maxUsers", r.maxUsers},
           {"maxSpectators", r.maxSpectators},
           {"userCount", r.userCount},
           {"seq", r.seq}};
    // Rooms without listed users omit the key, which keeps room lists short. Reader::room takes
    // the absence as an empty list, so the value survives a round trip.
    if (!r.users.empty()) {
        json users = json::array();
        for (const auto& u : r.users) users.push_back(userJson(u));
        j["users"] = std::move(users);
    }
    return j;
}

// One entry per message type: its tag, how to write its fields, how to read them.
template <class T>
struct Codec;

// Declares one Codec specialisation; its write and read are defined below. The primary template
// has no body, so a variant type without an entry here fails to compile as soon as it is encoded
// or decoded.
#define GS_CODEC(Type, Tag)                             \
    template <>                                         \
    struct Codec<msg::Type> {                           \
        static constexpr std::string_view tag = Tag;    \
        static void write(const msg::Type& m, json& j); \
        static bool read(Reader& r, msg::Type& m);      \
    };

// Tags must be unique within one variant, since the first match wins. They may repeat across the
// two: "login", "logout" and "pubMsg" each name both a client and a server message, and the
// caller's choice of variant tells them apart.
GS_CODEC(Hello, "hello")
GS_CODEC(Login, "login")
GS_CODEC(Logout, "logout")
GS_CODEC(JoinRoom, "join")
GS_CODEC(CreateRoom, "createRoom")
GS_CODEC(SetUserVariables, "setVars")
GS_CODEC(SendPublicMessage, "pubMsg")
GS_CODEC(Ping, "ping")
GS_CODEC(Welcome, "welcome")
GS_CODEC(RoomList, "rooms")
GS_CODEC(LoginOk, "login")
GS_CODEC(LoginError, "loginError")
GS_CODEC(LogoutOk, "logout")
GS_CODEC(RoomAdded, "roomAdd")
GS_CODEC(RoomRemoved, "roomRemove")
GS_CODEC(UserCountChange, "userCount")
GS_CODEC(RoomJoined, "roomJoin")
GS_CODEC(RoomJoinError, "joinError")
GS_CODEC(RoomCreateError, "createError")
GS_CODEC(UserEntered, "userEnter")
GS_CODEC(UserLeft, "userExit")
GS_CODEC(UserVariablesUpdate, "userVars")
GS_CODEC(PublicMessage, "pubMsg")
GS_CODEC(Warning, "warning")
GS_CODEC(Pong, "pong")
GS_CODEC(Bye, "bye")
GS_CODEC(MatchStart, "matchStart")
GS_CODEC(StepRefused, "refused")
GS_CODEC(SeatStatus, "seat")
GS_CODEC(MatchEnd, "matchEnd")
GS_CODEC(Resume, "resume")
GS_CODEC(SessionToken, "token")
GS_CODEC(MatchState, "matchState")
#undef GS_CODEC

void Codec<msg::Hello>::write(const msg::Hello& m, json& j) {
    j["version"] = m.version;
}
bool Codec<msg::Hello>::read(Reader& r, msg::Hello& m) {
    return r.i32("version", m.version);
}

void Codec<msg::Login>::write(const msg::Login& m, json& j) {
    j["name"] = m.name;
    j["password"] = m.password;
    j["zone"] = m.zone;
}
bool Codec<msg::Login>::read(Reader& r, msg::Login& m) {
    // Only the password may be missing, which leaves it empty; name and zone are required.
    return r.str("name", m.name) && r.optStr("password", m.password) && r.str("zone", m.zone);
}

void Codec<msg::Resume>::write(const msg::Resume& m, json& j) {
    j["token"] = m.token;
    j["zone"] = m.zone;
}
bool Codec<msg::Resume>::read(Reader& r, msg::Resume& m) {
    return r.str("token", m.token) && r.str("zone", m.zone);
}

// Messages without fields are just their tag: {"t":"logout"}. Reading accepts any extra fields and
// ignores them.
void Codec<msg::Logout>::write(const msg::Logout&, json&) {}
bool Codec<msg::Logout>::read(Reader&, msg::Logout&) {
    return true;
}

void Codec<msg::JoinRoom>::write(const msg::JoinRoom& m, json& j) {
    j["room"] = m.room;
}
bool Codec<msg::JoinRoom>::read(Reader& r, msg::JoinRoom& m) {
    return r.str("room", m.room);
}

void Codec<msg::CreateRoom>::write(const msg::CreateRoom& m, json& j) {
    j["name"] = m.name;
    j["isGame"] = m.isGame;
    j["maxUsers"] = m.maxUsers;
    j["maxSpectators"] = m.maxSpectators;
}
bool Codec<msg::CreateRoom>::read(Reader& r, msg::CreateRoom& m) {
    // All four fields are required; the defaults of the struct do not stand in for a missing one.
    // Only type and 32-bit range are checked here, not whether the numbers make sense for a room.
    return r.str("name", m.name) && r.boolean("isGame", m.isGame) &&
           r.i32("maxUsers", m.maxUsers) && r.i32("maxSpectators", m.maxSpectators);
}

void Codec<msg::SetUserVariables>::write(const msg::SetUserVariables& m, json& j) {
    j["vars"] = varsJson(m.vars);
}
bool Codec<msg::SetUserVariables>::read(Reader& r, msg::SetUserVariables& m) {
    return r.vars("vars", m.vars);
}

void Codec<msg::SendPublicMessage>::write(const msg::SendPublicMessage& m, json& j) {
    j["text"] = m.text;
}
bool Codec<msg::SendPublicMessage>::read(Reader& r, msg::SendPublicMessage& m) {
    return r.str("text", m.text);
}

void Codec<msg::Ping>::write(const msg::Ping&, json&) {}
bool Codec<msg::Ping>::read(Reader&, msg::Ping&) {
    return true;
}

void Codec<msg::Welcome>::write(const msg::Welcome& m, json& j) {
    j["version"] = m.version;
    j["session"] = m.session;
}
bool Codec<msg::Welcome>::read(Reader& r, msg::Welcome& m) {
    return r.i32("version", m.version) && r.i32("session", m.session);
}

void Codec<msg::RoomList>::write(const msg::RoomList& m, json& j) {
    // An explicit array again, so that an empty room list is [] and passes the is_array check on
    // reading.
    json a = json::array();
    for (const auto& room : m.rooms) a.push_back(roomJson(room));
    j["rooms"] = std::move(a);
}
bool Codec<msg::RoomList>::read(Reader& r, msg::RoomList& m) {
    const json* f = r.field("rooms");
    if (!f) return false;
    if (!f->is_array()) return r.fail("rooms", "is not an array");
    for (const auto& e : *f) {
        RoomInfo info;
        // One bad room fails the whole message; the rooms read so far are dropped along with the
        // half-filled struct.
        if (!r.room(e, info)) return false;
        m.rooms.push_back(std::move(info));
    }
    return true;
}

void Codec<msg::LoginOk>::write(const msg::LoginOk& m, json& j) {
    j["user"] = userJson(m.user);
    j["zone"] = m.zone;
}
bool Codec<msg::LoginOk>::read(Reader& r, msg::LoginOk& m) {
    return r.userField("user", m.user) && r.str("zone", m.zone);
}

void Codec<msg::LoginError>::write(const msg::LoginError& m, json& j) {
    j["message"] = m.message;
}
bool Codec<msg::LoginError>::read(Reader& r, msg::LoginError& m) {
    return r.str("message", m.message);
}

void Codec<msg::LogoutOk>::write(const msg::LogoutOk&, json&) {}
bool Codec<msg::LogoutOk>::read(Reader&, msg::LogoutOk&) {
    return true;
}

void Codec<msg::RoomAdded>::write(const msg::RoomAdded& m, json& j) {
    j["room"] = roomJson(m.room);
}
bool Codec<msg::RoomAdded>::read(Reader& r, msg::RoomAdded& m) {
    return r.roomField("room", m.room);
}

void Codec<msg::RoomRemoved>::write(const msg::RoomRemoved& m, json& j) {
    j["room"] = m.room;
}
bool Codec<msg::RoomRemoved>::read(Reader& r, msg::RoomRemoved& m) {
    return r.i32("room", m.room);
}

// Entries are [room, userCount, seq] triples: these lists go to a whole zone.
void Codec<msg::UserCountChange>::write(const msg::UserCountChange& m, json& j) {
    json a = json::array();
    // Room 7 with 3 users at sequence 12 becomes [7,3,12]. The position alone gives the meaning,
    // so the order must match the indexes in read.
    for (const auto& c : m.counts) a.push_back(json::array({c.room, c.userCount, c.seq}));
    j["counts"] = std::move(a);
}
bool Codec<msg::UserCountChange>::read(Reader& r, msg::UserCountChange& m) {
    const json* f = r.field("counts");
    if (!f) return false;
    if (!f->is_array()) return r.fail("counts", "is not an array");
    for (const auto& e : *f) {
        msg::RoomUserCount c;
        // The size is checked before any index is used. The sequence number is tested here because
        // it needs 64 bits; toI32 below covers the other two.
        if (!e.is_array() || e.size() != 3 || !e[2].is_number_unsigned())
            return r.fail("counts", "holds an entry that is not [room, count, seq]");
        if (!r.toI32(e[0], "counts", c.room) || !r.toI32(e[1], "counts", c.userCount)) return false;
        c.seq = e[2].get<std::uint64_t>();
        m.counts.push_back(c);
    }
    return true;
}

void Codec<msg::RoomJoined>::write(const msg::RoomJoined& m, json& j) {
    j["room"] = roomJson(m.room);
}
bool Codec<msg::RoomJoined>::read(Reader& r, msg::RoomJoined& m) {
    return r.roomField("room", m.room);
}

void Codec<msg::RoomJoinError>::write(const msg::RoomJoinError& m, json& j) {
    // Here "room" is a string, as it is in createError and in the join request. In event messages
    // the same key holds the integer id, and in roomAdd and roomJoin a whole room object.
    j["room"] = m.room;
    j["message"] = m.message;
}
bool Codec<msg::RoomJoinError>::read(Reader& r, msg::RoomJoinError& m) {
    return r.str("room", m.room) && r.str("message", m.message);
}

void Codec<msg::RoomCreateError>::write(const msg::RoomCreateError& m, json& j) {
    j["room"] = m.room;
    j["message"] = m.message;
}
bool Codec<msg::RoomCreateError>::read(Reader& r, msg::RoomCreateError& m) {
    return r.str("room", m.room) && r.str("message", m.message);
}

void Codec<msg::UserEntered>::write(const msg::UserEntered& m, json& j) {
    j["room"] = m.room;
    j["seq"] = m.seq;
    j["user"] = userJson(m.user);
}
bool Codec<msg::UserEntered>::read(Reader& r, msg::UserEntered& m) {
    return r.i32("room", m.room) && r.u64("seq", m.seq) && r.userField("user", m.user);
}

void Codec<msg::UserLeft>::write(const msg::UserLeft& m, json& j) {
    j["room"] = m.room;
    j["seq"] = m.seq;
    // Only the user's id, whereas userEnter carries a full user object under the same key.
    j["user"] = m.user;
}
bool Codec<msg::UserLeft>::read(Reader& r, msg::UserLeft& m) {
    return r.i32("room", m.room) && r.u64("seq", m.seq) && r.i32("user", m.user);
}

void Codec<msg::UserVariablesUpdate>::write(const msg::UserVariablesUpdate& m, json& j) {
    j["room"] = m.room;
    j["seq"] = m.seq;
    j["user"] = m.user;
    j["vars"] = varsJson(m.vars);
}
bool Codec<msg::UserVariablesUpdate>::read(Reader& r, msg::UserVariablesUpdate& m) {
    return r.i32("room", m.room) && r.u64("seq", m.seq) && r.i32("user", m.user) &&
           r.vars("vars", m.vars);
}

void Codec<msg::PublicMessage>::write(const msg::PublicMessage& m, json& j) {
    j["room"] = m.room;
    j["seq"] = m.seq;
    j["sender"] = m.sender;
    j["text"] = m.text;
}
bool Codec<msg::PublicMessage>::read(Reader& r, msg::PublicMessage& m) {
    return r.i32("room", m.room) && r.u64("seq", m.seq) && r.i32("sender", m.sender) &&
           r.str("text", m.text);
}

void Codec<msg::Warning>::write(const msg::Warning& m, json& j) {
    j["message"] = m.message;
}
bool Codec<msg::Warning>::read(Reader& r, msg::Warning& m) {
    return r.str("message", m.message);
}

void Codec<msg::Pong>::write(const msg::Pong&, json&) {}
bool Codec<msg::Pong>::read(Reader&, msg::Pong&) {
    return true;
}

void Codec<msg::Bye>::write(const msg::Bye& m, json& j) {
    j["reason"] = m.reason;
}
bool Codec<msg::Bye>::read(Reader& r, msg::Bye& m) {
    // Any text is accepted; it is not matched against the CloseReason texts.
    return r.str("reason", m.reason);
}

void Codec<msg::MatchStart>::write(const msg::MatchStart& m, json& j) {
    j["room"] = m.room;
    j["white"] = m.white;
    j["black"] = m.black;
    j["toMove"] = m.toMove;
}
bool Codec<msg::MatchStart>::read(Reader& r, msg::MatchStart& m) {
    return r.i32("room", m.room) && r.i32("white", m.white) && r.i32("black", m.black) &&
           r.i32("toMove", m.toMove);
}

void Codec<msg::StepRefused>::write(const msg::StepRefused& m, json& j) {
    j["room"] = m.room;
    j["code"] = m.code;
    j["reason"] = m.reason;
}
bool Codec<msg::StepRefused>::read(Reader& r, msg::StepRefused& m) {
    return r.i32("room", m.room) && r.i32("code", m.code) && r.str("reason", m.reason);
}

void Codec<msg::SeatStatus>::write(const msg::SeatStatus& m, json& j) {
    j["room"] = m.room;
    j["user"] = m.user;
    j["connected"] = m.connected;
    j["graceMs"] = m.graceMs;
}
bool Codec<msg::SeatStatus>::read(Reader& r, msg::SeatStatus& m) {
    return r.i32("room", m.room) && r.i32("user", m.user) && r.boolean("connected", m.connected) &&
           r.i32("graceMs", m.graceMs);
}

void Codec<msg::MatchEnd>::write(const msg::MatchEnd& m, json& j) {
    j["room"] = m.room;
    j["winner"] = m.winner;
    j["reason"] = m.reason;
    j["result"] = m.result;
    j["record"] = m.record;
}
bool Codec<msg::MatchEnd>::read(Reader& r, msg::MatchEnd& m) {
    // The winner is only checked to be a 32-bit integer, so a value outside 1 to 3 reaches the
    // caller as it came.
    return r.i32("room", m.room) && r.i32("winner", m.winner) && r.str("reason", m.reason) &&
           r.str("result", m.result) && r.str("record", m.record);
}

void Codec<msg::SessionToken>::write(const msg::SessionToken& m, json& j) {
    j["token"] = m.token;
}
bool Codec<msg::SessionToken>::read(Reader& r, msg::SessionToken& m) {
    return r.str("token", m.token);
}

void Codec<msg::MatchState>::write(const msg::MatchState& m, json& j) {
    // The same fields as matchStart plus the record. The two codecs are separate, so a change to
    // the shared fields has to be made in both.
    j["room"] = m.room;
    j["white"] = m.white;
    j["black"] = m.black;
    j["toMove"] = m.toMove;
    j["record"] = m.record;
}
bool Codec<msg::MatchState>::read(Reader& r, msg::MatchState& m) {
    return r.i32("room", m.room) && r.i32("white", m.white) && r.i32("black", m.black) &&
           r.i32("toMove", m.toMove) && r.str("record", m.record);
}

template <class Variant>
std::string encodeVariant(const Variant& message) {
    return std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            // Starts as an object so that messages without fields still encode as one. Keys come
            // out sorted by name, not in order of writing: a warning is
            // {"message":"hi","t":"warning"}, so a peer must not expect the tag first.
            json j = json::object();
            // "t" is reserved: a codec that wrote a field of that name would overwrite the tag.
            j["t"] = Codec<T>::tag;
            Codec<T>::write(m, j);
            // An indent of -1 gives compact text on one line. The default error handler would
            // throw on invalid UTF-8, and nothing on the encoding path catches it.
            return j.dump(-1, ' ', false, json::error_handler_t::replace);
        },
        message);
}

template <class Variant, std::size_t I = 0>
bool readByTag(std::string_view tag, Reader& r, std::optional<Variant>& out) {
    // Reached when no alternative matched. As this is `if constexpr`, the other branch is
    // discarded here and never asks for an alternative past the end.
    if constexpr (I == std::variant_size_v<Variant>) {
        // The tag comes from the peer and ends up in log lines: printable ASCII only.
        std::string shown;
        for (char c : tag.substr(0, 32)) shown.push_back(c >= 0x20 && c < 0x7f ? c : '?');
        r.error = "unknown message type \"" + shown + "\"";
        return false;
    } else {
        using T = std::variant_alternative_t<I, Variant>;
        if (Codec<T>::tag == tag) {
            T m;
            // Once the tag matches, a failed read is final and no other type is tried. The struct
            // is a local, so a half-read message never reaches `out`.
            if (!Codec<T>::read(r, m)) return false;
            out.emplace(std::move(m));
            return true;
        }
        return readByTag<Variant, I + 1>(tag, r, out);
    }
}

template <class Variant>
Decoded<Variant> decodeVariant(std::string_view text) {
    try {
        // Must run before the parse, which would otherwise already have built the deep value.
        if (!nestingWithin(text, kMaxJsonNesting))
            return Decoded<Variant>::failure("nested too deeply");
        // The last argument turns parse exceptions off: bad text yields a discarded value, tested
        // on the next line.
        json j = json::parse(text.begin(), text.end(), nullptr, false);
        if (j.is_discarded()) return Decoded<Variant>::failure("malformed JSON");
        // Valid JSON such as [1] or 5 ends here, so the field lookups below always work on an
        // object.
        if (!j.is_object()) return Decoded<Variant>::failure("not a JSON object");
        auto t = j.find("t");
        if (t == j.end() || !t->is_string())
            return Decoded<Variant>::failure("missing message type \"t\"");
        // The Reader only borrows `j`, but the structs own copies of their strings, so the result
        // may outlive both.
        Reader r{j, {}};
        std::optional<Variant> out;
        if (!readByTag<Variant>(t->get_ref<const std::string&>(), r, out))
            return Decoded<Variant>::failure(r.error);
        // readByTag returned true, which it does only after filling `out`.
        return Decoded<Variant>(std::move(*out));
    } catch (const std::exception& e) {
        // Not expected (every access is type-checked), but decoding must never throw out.
        return Decoded<Variant>::failure(std::string("undecodable: ") + e.what());
    }
}

template <class Variant>
std::string_view tagOf(const Variant& message) {
    // The view points at a string literal, so it stays valid after the message is gone.
    return std::visit([](const auto& m) { return Codec<std::decay_t<decltype(m)>>::tag; }, message);
}

}  // namespace

std::string encode(const ClientMessage& message) {
    return encodeVariant(message);
}
std::string encode(const ServerMessage& message) {
    return encodeVariant(message);
}
std::string encodeFrame(const ClientMessage& message) {
    // The inner call yields a string, so the outer one picks the overload of Frame.h that adds the
    // header. Nothing here splits a message: the caller must keep its JSON within
    // kMaxFramePayload.
    return encodeFrame(encode(message));
}
std::string encodeFrame(const ServerMessage& message) {
    return encodeFrame(encode(message));
}

Decoded<ClientMessage> decodeClientMessage(std::string_view json) {
    // Knows the client's requests only; a server tag such as "welcome" comes back as an unknown
    // message type.
    return decodeVariant<ClientMessage>(json);
}
Decoded<ServerMessage> decodeServerMessage(std::string_view json) {
    return decodeVariant<ServerMessage>(json);
}

std::string_view closeReasonText(CloseReason reason) {
    // These texts travel in bye frames, so changing one changes the protocol. Without a default
    // label, compilers can warn when a new enumerator has no case.
    switch (reason) {
        case CloseReason::Idle:
            return "idle";
        case CloseReason::LoginTimeout:
            return "login timeout";
        case CloseReason::Flood:
            return "flood";
        case CloseReason::ProtocolError:
            return "protocol error";
        case CloseReason::Version:
            return "version";
        case CloseReason::Shutdown:
            return "shutdown";
        case CloseReason::ServerFull:
            return "server full";
    }
    // Reached only by a value that matches no case above, such as one cast from an integer.
    return "unknown";
}

msg::Bye byeFor(CloseReason reason) {
    return msg::Bye{std::string(closeReasonText(reason))};
}

std::string_view typeName(const ClientMessage& message) {
    return tagOf(message);
}
std::string_view typeName(const ServerMessage& message) {
    return tagOf(message);
}

}  // namespace gameserver
