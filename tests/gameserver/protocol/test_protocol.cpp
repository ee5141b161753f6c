// Frames and messages of the game-server protocol.
#include <gtest/gtest.h>

#include "gameserver/protocol/Frame.h"
#include "gameserver/protocol/Messages.h"

namespace {
using namespace gameserver;

// Builds only the four length bytes, high byte first, so a test can announce a size it never
// delivers: 0x7fffffff becomes 7f ff ff ff. Each cast keeps the low eight bits of its shifted
// value, and the braces make a four-character string even when some bytes are zero.
std::string header(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

TEST(FrameDecoder, FramesSurviveAnySplitOfTheStream) {
    // The empty frame sits between two others so that a zero length has to yield a payload of its
    // own rather than be skipped or taken for missing data.
    const std::string stream = encodeFrame("{\"a\":1}") + encodeFrame("") + encodeFrame("xyz") +
                               encodeFrame(std::string(70000 / 2, 'q'));
    const std::vector<std::string> expected = {"{\"a\":1}", "", "xyz", std::string(35000, 'q')};
    // Pieces of 1, 2 and 3 bytes cut through the four-byte headers. 100000 exceeds the whole
    // stream, so a single feed delivers all four frames and the inner loop has to drain them one
    // by one.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 4096u, 100000u}) {
        FrameDecoder decoder;
        std::vector<std::string> got;
        std::string payload;
        for (std::size_t pos = 0; pos < stream.size(); pos += piece) {
            decoder.feed(stream.data() + pos, std::min(piece, stream.size() - pos));
            while (decoder.next(payload) == FrameDecoder::Status::Frame) got.push_back(payload);
        }
        EXPECT_EQ(got, expected) << "pieces of " << piece;
        // Matching payloads alone would not reveal stray bytes left behind the last frame.
        EXPECT_EQ(decoder.buffered(), 0u);
    }
}

TEST(FrameDecoder, LengthsOverTheCapAreRefusedForGood) {
    // One past the cap, then the largest signed 32-bit value, then all bits set, which would turn
    // into -1 in a signed int.
    for (std::uint32_t n : {std::uint32_t(kMaxFramePayload + 1), 0x7fffffffu, 0xffffffffu}) {
        FrameDecoder decoder;
        // Three bytes follow the header, far fewer than announced, so the refusal has to come from
        // the length alone, without waiting for the payload.
        const std::string bytes = header(n) + "abc";
        decoder.feed(bytes.data(), bytes.size());
        std::string payload;
        EXPECT_EQ(decoder.next(payload), FrameDecoder::Status::TooLarge);
        EXPECT_EQ(decoder.rejectedSize(), n);
        const std::string good = encodeFrame("{}");
        decoder.feed(good.data(), good.size());
        EXPECT_EQ(decoder.next(payload), FrameDecoder::Status::TooLarge);  // sticky
    }
    // The cap itself is inclusive: together with the cap + 1 case above, this pins the limit from
    // both sides.
    FrameDecoder atCap;
    const std::string max = encodeFrame(std::string(kMaxFramePayload, 'x'));
    atCap.feed(max.data(), max.size());
    std::string payload;
    EXPECT_EQ(atCap.next(payload), FrameDecoder::Status::Frame);
    EXPECT_EQ(payload.size(), kMaxFramePayload);
}

TEST(FrameDecoder, HeaderIsBigEndian) {
    const std::string f = encodeFrame(std::string(0x0102, 'x'));
    // The explicit length 4 is needed because the literal begins with a zero byte and would
    // otherwise give an empty string. 0x0102 has two different low bytes, so a swapped order would
    // show as 02 01.
    EXPECT_EQ(f.substr(0, 4), std::string("\x00\x00\x01\x02", 4));
}

TEST(Messages, EveryMessageRoundTrips) {
    // Both ends of the 32-bit range, plus a name outside ASCII. The minimum is written as a
    // subtraction because 2147483648 does not fit an int literal.
    const UserInfo ana{
        4, "Ana é", {{"turn", 0}, {"rowAt", -2147483647 - 1}, {"colAt", 2147483647}}};
    // The largest unsigned 64-bit value would be rounded if it passed through a double. The second
    // user has no variables, so an empty list must survive too.
    const RoomInfo room{2, "Room 1", true, 2, 0, 2, 18446744073709551615ull, {ana, {5, "B", {}}}};
    RoomInfo bare = room;
    bare.users.clear();
    const std::vector<ClientMessage> requests = {
        msg::Hello{1},
        msg::Login{"Ana", "pw", "quillonMMOV4"},
        msg::Logout{},
        msg::JoinRoom{"The Lobby"},
        msg::CreateRoom{"Ana", true, 2, 0},
        msg::SetUserVariables{{{"turn", 1}, {"fromcol", 2}}},
        msg::SendPublicMessage{"salama \"you\"\n"},
        msg::Ping{},
        msg::Resume{std::string(64, 'a'), "quillonMMOV4"}};
    for (const auto& m : requests) {
        // Equality covers the message type as well as its fields, so decoding to a different type
        // with similar content fails here.
        auto d = decodeClientMessage(encode(m));
        ASSERT_TRUE(d.ok()) << typeName(m) << ": " << d.error();
        EXPECT_EQ(d.value(), m) << typeName(m);
    }
    const std::vector<ServerMessage> replies = {
        msg::Welcome{1, 9},
        msg::RoomList{{bare, bare}},
        msg::LoginOk{ana, "z"},
        msg::LoginError{"no"},
        msg::LogoutOk{},
        msg::RoomAdded{bare},
        msg::RoomRemoved{3},
        msg::UserCountChange{{{2, 1, 7}, {3, 0, 18446744073709551615ull}}},
        msg::RoomJoined{room},
        msg::RoomJoinError{"Room 1", "the room is full"},
        msg::RoomCreateError{"x", "why"},
        msg::UserEntered{2, 8, ana},
        msg::UserLeft{2, 9, 4},
        msg::UserVariablesUpdate{2, 10, 4, {{"turn", 3}}},
        msg::PublicMessage{2, 11, 4, "hi"},
        msg::Warning{"slow down"},
        msg::Pong{},
        msg::Bye{"idle"},
        msg::MatchStart{2, 4, 5, 1},
        msg::StepRefused{2, 0, "not your turn"},
        msg::SeatStatus{2, 5, false, 60000},
        msg::MatchEnd{2, 1, "board", "white wins", "1. e2-e3A\nwhite wins"},
        msg::SessionToken{std::string(64, 'f')},
        msg::MatchState{2, 7, -2, 2, "1. e2-e3A\n"}};
    for (const auto& m : replies) {
        auto d = decodeServerMessage(encode(m));
        ASSERT_TRUE(d.ok()) << typeName(m) << ": " << d.error();
        EXPECT_EQ(d.value(), m) << typeName(m);
    }
}

TEST(Messages, MalformedPayloadsComeBackAsErrors) {
    // The error is a fragment to be found in the decoder's text, not the full wording.
    struct Case {
        std::string json;
        std::string error;
    };
    // The variable limits are tested one step outside: 2147483648 and -2147483649. 1e3 is refused
    // although its value is whole, and 18446744073709551615 must not wrap to -1 and pass as in
    // range.
    const std::vector<Case> cases = {
        {"", "malformed JSON"},
        {"{\"t\":\"join\"", "malformed JSON"},
        {"\xff\xfe", "malformed JSON"},
        {"{\"t\":\"join\",\"room\":\"\xc3\"}", "malformed JSON"},  // broken UTF-8
        {"[]", "not a JSON object"},
        {"42", "not a JSON object"},
        {"{}", "missing message type"},
        {"{\"t\":7}", "missing message type"},
        {"{\"t\":\"welcome\"}", "unknown message type"},  // a server message sent as a request
        {"{\"t\":\"join\"}", "missing field \"room\""},
        {"{\"t\":\"join\",\"room\":5}", "is not a string"},
        {"{\"t\":\"hello\",\"version\":\"1\"}", "is not an integer"},
        {"{\"t\":\"createRoom\",\"name\":\"a\",\"isGame\":1,\"maxUsers\":2,\"maxSpectators\":0}",
         "is not a boolean"},
        {"{\"t\":\"setVars\",\"vars\":{\"turn\":1}}", "is not an array"},
        {"{\"t\":\"setVars\",\"vars\":[[\"turn\"]]}", "[name, integer]"},
        {"{\"t\":\"setVars\",\"vars\":[[1,1]]}", "[name, integer]"},
        {"{\"t\":\"setVars\",\"vars\":[[\"turn\",2147483648]]}", "32-bit"},
        {"{\"t\":\"setVars\",\"vars\":[[\"turn\",-2147483649]]}", "32-bit"},
        {"{\"t\":\"setVars\",\"vars\":[[\"turn\",1e3]]}", "not an integer"},
        {"{\"t\":\"setVars\",\"vars\":[[\"turn\",18446744073709551615]]}", "32-bit"},
        {"{\"t\":\"join\",\"room\":" + std::string(100, '[') + std::string(100, ']') + "}",
         "nested too deeply"},
    };
    for (const auto& c : cases) {
        auto d = decodeClientMessage(c.json);
        ASSERT_FALSE(d.ok()) << c.json;
        EXPECT_NE(d.error().find(c.error), std::string::npos) << c.json << " -> " << d.error();
    }
    // A peer's tag cannot put line breaks into the log.
    auto tag = decodeClientMessage("{\"t\":\"x\\n[error] forged\"}");
    // The escape in the tag becomes a real line break once the JSON is parsed, so the error text
    // has to be checked, not the input.
    ASSERT_FALSE(tag.ok());
    EXPECT_EQ(tag.error().find('\n'), std::string::npos);
    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(
        decodeClientMessage("{\"t\":\"join\",\"room\":\"" + std::string(50, '[') + "\\\"\"}").ok());
    // Server-side shapes are checked as deeply: a user without a name.
    auto bad =
        decodeServerMessage("{\"t\":\"userEnter\",\"room\":1,\"seq\":1,\"user\":{\"id\":1}}");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("name"), std::string::npos);
}

TEST(Messages, ExtraFieldsAreIgnoredAndPasswordIsOptional) {
    auto d = decodeClientMessage(R"({"t":"login","name":"A","zone":"z","user":99,"admin":true})");
    ASSERT_TRUE(d.ok()) << d.error();
    // The absent password decodes as an empty string. The parentheses around the expected value
    // keep the macro from splitting it at the commas inside the braces.
    EXPECT_EQ(std::get<msg::Login>(d.value()), (msg::Login{"A", "", "z"}));
}

}  // namespace
