// The zone config file and the command line of quillon-server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "gameserver/protocol/Frame.h"
#include "rules/record/Notation.h"
#include "server/Config.h"
#include "server/Zone.h"

namespace {
using namespace gameserver;

// Loads the file named by QUILLON_SERVER_CONFIG, not text written here, and checks zones and rooms
// by index. Reordering, renaming or adding rooms in that file therefore has to be matched here.
TEST(ServerConfig, ShippedConfigHasTheGameZones) {
    std::string error;
    auto config = loadServerConfig(QUILLON_SERVER_CONFIG, error);
    // An ASSERT, because the lines below dereference config; the parser's message is printed when
    // it refuses.
    ASSERT_TRUE(config) << error;
    ASSERT_EQ(config->zones.size(), 2u);
    const auto& game = config->zones[0];
    EXPECT_EQ(game.name, "quillonMMOV4");
    // Zero means that users may create no rooms in this zone. The second zone has 2, so it accepts
    // rooms made by users.
    EXPECT_EQ(game.userRoomMaxUsers, 0);
    ASSERT_EQ(game.rooms.size(), 13u);
    EXPECT_EQ(game.rooms[0].name, "Lobby");
    EXPECT_FALSE(game.rooms[0].isGame);
    // Starts at 1 because index 0 is the lobby, which is not a game; of the 13 rooms, indices 1 to
    // 12 must be two-seat games.
    for (std::size_t i = 1; i < game.rooms.size(); ++i) {
        EXPECT_TRUE(game.rooms[i].isGame);
        EXPECT_EQ(game.rooms[i].maxUsers, 2);
    }
    const auto& host = config->zones[1];
    EXPECT_EQ(host.userRoomMaxUsers, 2);
    ASSERT_EQ(host.rooms.size(), 1u);
    EXPECT_EQ(host.rooms[0].name, "The Lobby");
    EXPECT_EQ(game.lobby, "Lobby");
    EXPECT_EQ(host.lobby, "The Lobby");
    // Each lobby's clients write their moves with their own codes.
    EXPECT_EQ(game.referee, "presetRooms");
    EXPECT_EQ(host.referee, "hostRooms");
}

// The game room "r" stands first in the list, so getting "hall" when no lobby is named shows that
// games are skipped and that index 0 is not simply taken. "r" gives no isGame and counts as a
// game.
TEST(ServerConfig, TheLobbyIsNamedOrElseTheFirstRoomThatIsNotAGame) {
    struct Case {
        const char* lobbyField;  // nullptr: none
        const char* expected;
    };
    // lobbyField is pasted into the text as raw JSON, so each string brings its own quotes. A
    // nullptr leaves the key out altogether, which is a different case from a key with an empty
    // value.
    const Case cases[] = {
        {nullptr, "hall"},
        {R"("lounge")", "lounge"},
        {R"("r")", "r"},  // a game room may be named
        {R"("")", ""},    // the zone has none
    };
    for (const auto& c : cases) {
        std::string text = R"({"zones":[{"name":"z",)";
        if (c.lobbyField) text += R"("lobby":)" + std::string(c.lobbyField) + ",";
        text += R"("rooms":[{"name":"r","maxUsers":2},{"name":"hall","isGame":false,"maxUsers":9},)"
                R"({"name":"lounge","isGame":false,"maxUsers":9}]}]})";
        std::string error;
        auto config = parseServerConfig(text, error);
        ASSERT_TRUE(config) << text << " -> " << error;
        EXPECT_EQ(config->zones[0].lobby, c.expected) << text;
    }
    std::string error;
    // A zone made up of games alone is valid: it parses, and its lobby stays empty.
    auto games =
        parseServerConfig(R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":2}]}]})", error);
    ASSERT_TRUE(games) << error;
    EXPECT_EQ(games->zones[0].lobby, "");
}

// The parser must return nothing and also say why: a bare refusal would leave whoever edits the
// config searching for the mistake.
TEST(ServerConfig, DamagedConfigsAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Some texts hold more than one mistake, so the order of the parser's checks matters: the zone
    // with userRoomMaxUsers -1 also lacks "rooms", yet the message has to speak of
    // userRoomMaxUsers. Reordering those checks can fail a case here though the text is still
    // refused.
    const Case cases[] = {
        {"{", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"zones":[]})", "non-empty"},
        {R"({"zones":[{"rooms":[]}]})", "no \"name\""},
        {R"({"zones":[{"name":"z","userRoomMaxUsers":2,"rooms":[]},{"name":"z"}]})",
         "zone \"z\" appears twice"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":2},{"name":"r","maxUsers":2}]}]})",
         "room \"r\" appears twice"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":0}]}]})", "maxUsers"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","isGame":1,"maxUsers":2}]}]})", "isGame"},
        {R"({"zones":[{"name":"z","userRoomMaxUsers":-1}]})", "userRoomMaxUsers"},
        {R"({"zones":[{"name":"z","lobby":1,"rooms":[{"name":"r","maxUsers":2}]}]})",
         "\"lobby\" is not a"},
        {R"({"zones":[{"name":"z","lobby":"hall","rooms":[{"name":"r","maxUsers":2}]}]})",
         "the lobby \"hall\" is not one of its rooms"},
        // A typo leaves a default nobody chose; a key given twice keeps one value.
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUser":2}]}]})",
         "zone \"z\": room \"r\": unknown field \"maxUser\" (expected name, isGame or maxUsers)"},
        {R"({"zones":[{"name":"z","room":[],"rooms":[{"name":"r","maxUsers":2}]}]})",
         "zone \"z\": unknown field \"room\""},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":2}]}],"zone":1})",
         "unknown field \"zone\" (expected zones)"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":2,"maxUsers":3}]}]})",
         "the field \"maxUsers\" appears twice in one object"},
        {R"({"zones":[{"name":"y","rooms":[{"name":"r","maxUsers":2}]}],"zones":[]})",
         "the field \"zones\" appears twice"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r","isGame":true}]}]})",
         "zone \"z\": room \"r\": \"maxUsers\" is missing"},
        {R"({"zones":[{"name":"z","rooms":[]}]})",
         "zone \"z\": \"rooms\" is empty and users may not create rooms"},
        {R"({"zones":[{"name":"z"}]})", "zone \"z\": \"rooms\" is missing"},
        {R"({"zones":[{"name":"a\u0000b","rooms":[{"name":"r","maxUsers":2}]}]})",
         "a zone's \"name\" \"a?b\" holds a control character (NUL)"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"r\u0000","maxUsers":2}]}]})",
         "zone \"z\": a room's \"name\" \"r?\" holds a control character (NUL)"},
        {R"({"zones":[{"name":"z","rooms":[{"name":"two\nlines","maxUsers":2}]}]})",
         "holds a control character (byte 10)"},
        {R"({"zones":[{"name":"z","lobby":"123456789012345678901234567890123",)"
         R"("rooms":[{"name":"r","maxUsers":2}]}]})",
         "zone \"z\": \"lobby\" has 33 bytes, names have at most 32"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseServerConfig(c.text, error)) << c.text;
        // A substring search, so a reason may give just the telling part of the message or, where
        // the path to the mistake matters, the zone and room in front of it too.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ServerConfig, NamesAreBoundedLikeRoomNamesAndShownCut) {
    // The oversized name is tried as the zone's and then as the room's, while the other keeps its
    // one-letter name, so a refusal can come from one place alone.
    for (const char* field : {"zone", "room"}) {
        SCOPED_TRACE(field);
        const std::string huge(10000, 'x');
        // field is a const char*, so wrapping the literal in std::string makes this compare the
        // text; two bare pointers would compare addresses.
        const std::string zone = field == std::string("zone") ? huge : "z";
        const std::string room = field == std::string("room") ? huge : "r";
        std::string error;
        EXPECT_FALSE(parseServerConfig(R"({"zones":[{"name":")" + zone + R"(","rooms":[{"name":")" +
                                           room + R"(","maxUsers":2}]}]})",
                                       error));
        EXPECT_NE(error.find("\"name\" has 10000 bytes, names have 1 to 32"), std::string::npos)
            << error.substr(0, 200);
        // The name alone has 10000 bytes, so a message under 200 bytes must have cut it.
        EXPECT_LT(error.size(), 200u) << "the message repeats the name";
    }
    // 32 bytes is a name; users who may create rooms need no preset one.
    std::string error;
    // Built from the constant, so the longest accepted name follows kMaxNameBytes, while the
    // message expected above spells out 32 and has to be changed by hand.
    const std::string most(kMaxNameBytes, 'z');
    auto config = parseServerConfig(
        R"({"zones":[{"name":")" + most + R"(","userRoomMaxUsers":2,"rooms":[]}]})", error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->zones[0].name, most);
    EXPECT_TRUE(config->zones[0].rooms.empty());
}

TEST(ServerOptions, CommandLineIsCheckedValueByValue) {
    // Takes args by value because argv needs writable char pointers. They point into the strings
    // of this copy, which lives until the lambda returns. Unlike main's argv, the vector has no
    // null pointer at its end, so parsing has to stop at argc, which matters for an option whose
    // value is missing.
    auto parse = [](std::vector<std::string> args, std::string& error) {
        std::vector<char*> argv;
        // A named string, since argv[0] must point to writable storage that outlives the call.
        static std::string prog = "quillon-server";
        argv.push_back(prog.data());
        for (auto& a : args) argv.push_back(a.data());
        return parseServerOptions(static_cast<int>(argv.size()), argv.data(), error);
    };
    std::string error;
    auto defaults = parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->port, 9933);
    EXPECT_EQ(defaults->bind, "127.0.0.1");
    // Values at or near the lower ends of the ranges, such as port 0 and one thread, which must be
    // accepted and not mistaken for "not set".
    auto set = parse({"--port", "0", "--idle-timeout", "0.25", "--max-connections", "7",
                      "--rate-limit", "3", "--threads", "1"},
                     error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->port, 0);
    EXPECT_DOUBLE_EQ(set->idleTimeoutSeconds, 0.25);
    EXPECT_EQ(set->maxConnections, 7);
    EXPECT_DOUBLE_EQ(set->rateLimit, 3);
    EXPECT_EQ(set->command, ServerOptions::Command::Serve);
    EXPECT_EQ(parse({"--version"}, error)->command, ServerOptions::Command::Version);
    // --help decides the command even when a valid option comes before it.
    EXPECT_EQ(parse({"--port", "1", "--help"}, error)->command, ServerOptions::Command::Help);

    // Each refusal says what would have been accepted.
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // Where a range has whole-number ends, the values sit just outside them: 65 threads against
    // 64, 1000001 connections against 1000000. For the time-outs zero itself is refused, and
    // "soon", which is no number, gets the same message as a number out of range.
    const std::vector<Bad> bad = {
        {{"--port", "70000"}, "0 to 65535"},
        {{"--port"}, "needs a value"},
        {{"--idle-timeout", "-1"}, "above 0 and at most 10000000"},
        {{"--idle-timeout", "soon"}, "above 0 and at most 10000000"},
        {{"--idle-timeout", "1e9"}, "above 0 and at most 10000000"},
        {{"--login-timeout", "0"}, "seconds above 0"},
        {{"--rate-limit", "1e8"}, "requests per second above 0 and at most 10000000"},
        {{"--max-connections", "0"}, "1 to 1000000"},
        {{"--max-connections", "1000001"}, "1 to 1000000"},
        {{"--threads", "0"}, "1 to 64"},
        {{"--threads", "65"}, "1 to 64"},
        {{"--bind", ""}, "address or a host name"},
        // An unset variable in a start script must not quietly mean the default file.
        {{"--config", ""}, "--config needs a file"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& b : bad) {
        // Names the failing case in the output, for example "--port 70000"; an option given
        // without a value appears alone.
        SCOPED_TRACE(b.args[0] + (b.args.size() > 1 ? " " + b.args[1] : ""));
        EXPECT_FALSE(parse(b.args, error));
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

// A file in the temporary folder, removed afterwards.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        // An array and not a pointer to a literal, because mkstemp overwrites the six X characters
        // in place with the name it chose.
        char pattern[] = "/tmp/quillon-config-XXXXXX";
        const int fd = mkstemp(pattern);
        // Copied after mkstemp, since before the call the pattern does not yet hold the real name.
        path_ = pattern;
        if (fd >= 0) {
            std::size_t done = 0;
            // write may take fewer bytes than it was given, so the loop goes on from where the
            // last call stopped. This matters for the config files of a megabyte below.
            while (done < text.size()) {
                const ssize_t n = write(fd, text.data() + done, text.size() - done);
                // An error or a write of nothing ends the loop, which would otherwise spin without
                // progress.
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            // Closes the descriptor but leaves the file in place, so the code under test can open
            // it by its path; the destructor removes it.
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ServerConfig, FilesAreReadUpToTheSizeLimitOnly) {
    const std::string zone = R"({"zones":[{"name":"z","rooms":[{"name":"r","maxUsers":2}]}]})";
    // Spaces after the closing brace leave the JSON valid, so the two files differ in size alone:
    // this one is exactly kMaxConfigFileBytes long, the next one byte longer.
    const TempFile atLimit(zone + std::string(kMaxConfigFileBytes - zone.size(), ' '));
    const TempFile overLimit(zone + std::string(kMaxConfigFileBytes - zone.size() + 1, ' '));
    std::string error;
    EXPECT_TRUE(loadServerConfig(atLimit.path(), error)) << error;
    EXPECT_FALSE(loadServerConfig(overLimit.path(), error));
    EXPECT_NE(error.find(overLimit.path() + ": larger than 1048576 bytes"), std::string::npos)
        << error;
    // An endless device, a FIFO nobody writes to (opening it would wait for a
    // writer) and a folder are refused before any read.
    const std::string fifo = overLimit.path() + ".fifo";
    // The name is built on that of a temporary file, which mkstemp made unique, so parallel runs
    // do not meet on one FIFO.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, std::string("/tmp")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(loadServerConfig(path, error));
        // Compares the whole message, so a path refused for another reason, such as its size,
        // fails here.
        EXPECT_EQ(error, path + ": not a regular file");
    }
    // No TempFile owns the FIFO, so it is removed by hand. The loop above uses EXPECT, not ASSERT,
    // so this line is reached even after a failure.
    std::remove(fifo.c_str());
}

// Writes a config of one zone "z" with numbered two-seat rooms. zoneOf(2) lists "room 0" and "room
// 1", and with the default userRoomMaxUsers of 0 users may add none. The names grow with the
// digits of the number, so the bytes per room are not constant.
std::string zoneOf(std::size_t rooms, int userRoomMaxUsers = 0) {
    std::string text = R"({"zones":[{"name":"z","userRoomMaxUsers":)" +
                       std::to_string(userRoomMaxUsers) + R"(,"rooms":[)";
    // The comma goes before each room except the first, because JSON allows none after the last.
    for (std::size_t i = 0; i < rooms; ++i)
        text += (i ? "," : "") + std::string(R"({"name":"room )") + std::to_string(i) +
                R"(","maxUsers":2})";
    return text + "]}]}";
}

// How many rooms of zoneOf() the refusal of `rooms` says would fit.
std::size_t fittingRooms(std::size_t rooms) {
    std::string error;
    EXPECT_FALSE(parseServerConfig(zoneOf(rooms), error));
    const auto end = error.find(" rooms of these fit");
    // Returns 0 when the message lacks the phrase; the caller's check for more than 1000 rooms
    // then fails instead of a meaningless boundary being tested.
    if (end == std::string::npos) return 0;
    // Picks out the word before the phrase. In "only 12 rooms of these fit", end is the space
    // after 12, rfind from end - 1 finds the space before it, and stoul reads 12 and stops at the
    // next space.
    return std::stoul(error.substr(error.rfind(' ', end - 1) + 1));
}

TEST(ServerConfig, AZoneWhoseRoomListCannotReachALoginIsRefused) {
    std::string error;
    EXPECT_FALSE(parseServerConfig(zoneOf(700000), error));
    EXPECT_NE(error.find("zone \"z\": 700000 rooms"), std::string::npos) << error;
    // The message gives the limit.
    EXPECT_NE(error.find(std::to_string(kMaxLoginReplyBytes) + " bytes"), std::string::npos)
        << error;

    // The room count it names is the boundary.
    const std::size_t most = fittingRooms(700000);
    // Rules out the 0 that fittingRooms returns for a message it cannot read, and a limit too low
    // to be of use.
    ASSERT_GT(most, 1000u);
    // Both sides of the boundary are tried: the named count must parse and one room more must not,
    // so an estimate that is off by one in either direction fails.
    EXPECT_TRUE(parseServerConfig(zoneOf(most), error)) << error;
    EXPECT_FALSE(parseServerConfig(zoneOf(most + 1), error));
}

// Records what the zone delivers to one user.
class RecordingPeer : public Peer {
public:
    // Copies the bytes out of the shared frame, so a test can look at them later whatever becomes
    // of the frame.
    void deliver(const SharedFrame& frame) override { frames.push_back(*frame); }
    // The same number for all recording peers; the tests tell users apart by the id they pass to
    // Zone::login.
    std::int32_t peerId() const override { return 1; }
    // The messages delivered so far (a delivery may hold several frames).
    std::vector<ServerMessage> messages() const {
        // Decodes the recording afresh on each call, so it reflects the frames present at that
        // moment, and clearing frames also clears what this returns.
        std::vector<ServerMessage> out;
        for (const auto& f : frames) {
            // A new decoder for each delivery, so bytes left by one cannot be completed by the
            // next: a frame split across two deliveries shows up as a failure.
            FrameDecoder decoder;
            decoder.feed(f.data(), f.size());
            std::string payload;
            while (decoder.next(payload) == FrameDecoder::Status::Frame) {
                auto d = decodeServerMessage(payload);
                // EXPECT and not ASSERT, because ASSERT returns without a value and this method
                // has one to return. A message that fails to decode is reported and left out, and
                // the rest are still read.
                EXPECT_TRUE(d.ok()) << d.error();
                if (d.ok()) out.push_back(d.value());
            }
            EXPECT_EQ(decoder.buffered(), 0u) << "a delivery ends inside a frame";
        }
        return out;
    }
    // Public so that tests can clear it before the step they examine, leaving the replies to that
    // step alone.
    std::vector<std::string> frames;
};

TEST(ServerZone, CreatedRoomsStopWhereTheLoginReplyWouldNotFit) {
    // The boundary is taken from the parser's own message, so this test follows the limit if the
    // reply's format or size changes.
    const std::size_t most = fittingRooms(700000);
    struct Case {
        std::size_t presetRooms;
        bool created;
    };
    // Created rooms count towards the room list as preset ones do.
    for (const Case c : {Case{most - 10, true}, Case{most, false}}) {
        SCOPED_TRACE(c.presetRooms);
        std::string error;
        // The second argument lets users create rooms of two; with the default of 0 the refusal
        // could come from that rule and not from the room count.
        auto config = parseServerConfig(zoneOf(c.presetRooms, 2), error);
        ASSERT_TRUE(config) << error;
        Zone zone(config->zones[0]);
        RecordingPeer peer;
        auto login = zone.login(peer, 1, "Host");
        ASSERT_TRUE(login.user);
        // Drops the reply to the login, so the single message expected below is the answer to
        // createRoom.
        peer.frames.clear();
        // Named, numbered and sized as the next preset room would be.
        const std::string name = "room " + std::to_string(c.presetRooms);
        zone.createRoom(*login.user, msg::CreateRoom{name, true, 2, 0});
        const auto replies = peer.messages();
        ASSERT_EQ(replies.size(), 1u);
        if (c.created) {
            EXPECT_TRUE(std::holds_alternative<msg::RoomAdded>(replies[0]));
        } else {
            const auto* refused = std::get_if<msg::RoomCreateError>(&replies[0]);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->message, "the zone has too many rooms");
        }
        // The peer is declared after the zone and so is destroyed first. Logging out beforehand
        // ends the zone's use of it.
        zone.logout(*login.user);
    }
}

// A client keeps a room in its list until told otherwise, so a removal must reach users who have
// since left the lobby, while users who never learned of the room should not be bothered. The cast
// below covers both kinds.
TEST(ServerZone, ARemovalReachesTheClientsThatMayStillListTheRoom) {
    std::string error;
    auto config =
        parseServerConfig(R"({"zones":[{"name":"z","userRoomMaxUsers":2,)"
                          R"("rooms":[{"name":"The Lobby","isGame":false,"maxUsers":100}]}]})",
                          error);
    ASSERT_TRUE(config) << error;
    Zone zone(config->zones[0]);
    struct Who {
        const char* name;
        bool told;  // of the removal of the room "R"
    };
    const std::vector<Who> cast = {
        {"early", false},    // left the lobby before R was added
        {"viewer", true},    // in the lobby all along
        {"late", true},      // saw R in the lobby's list, then left
        {"visitor", true},   // never in the lobby, but was in R
        {"stranger", false}  // never saw anything but its login
    };
    // The zone goes on delivering to the peers it was given at login, so they must not move. A
    // std::map keeps its elements in place as others are added, where a growing vector would not.
    std::map<std::string, RecordingPeer> peers;
    std::map<std::string, std::shared_ptr<User>> users;
    std::int32_t id = 1;
    // "creator" logs in with the others but is not in the cast, because it has logged out by the
    // time the removal is sent.
    for (const char* name : {"early", "viewer", "late", "visitor", "stranger", "creator"}) {
        users[name] = zone.login(peers[name], id++, name).user;
        ASSERT_TRUE(users[name]);
    }
    // Creates a room named after the user and moves the user into it. Since a user is in one room
    // at a time, this is also how the users leave the lobby or R here.
    auto own = [&](const std::string& name) {
        zone.createRoom(*users[name], msg::CreateRoom{name, true, 2, 0});
        zone.join(*users[name], name);
    };
    // "early" goes into the lobby and out again before R exists, so no list it received can hold
    // R.
    zone.join(*users["early"], "The Lobby");
    own("early");
    zone.join(*users["viewer"], "The Lobby");
    zone.createRoom(*users["creator"], msg::CreateRoom{"R", true, 2, 0});
    zone.join(*users["creator"], "R");
    zone.join(*users["visitor"], "R");
    // Sends the addition of R to the lobby before "late" comes in, so "late" learns of R from the
    // list it gets on joining and not from a batch.
    zone.flushListChanges();
    zone.join(*users["late"], "The Lobby");
    own("late");
    own("visitor");  // leaves R for a room of its own
    // Sends what the setup left pending, so the frames cleared next include it and the next flush
    // carries the removal of R.
    zone.flushListChanges();
    for (auto& [name, peer] : peers) peer.frames.clear();

    // "visitor" has already moved to its own room, so this logout empties R.
    zone.logout(*users["creator"]);  // the last one out of R: R goes
    zone.flushListChanges();
    // A removal carries the room's number, not its name, so the number is learned from "viewer",
    // who was in the lobby throughout and must have been told.
    std::int32_t removedRoom = 0;
    for (const auto& m : peers["viewer"].messages())
        if (auto* r = std::get_if<msg::RoomRemoved>(&m)) removedRoom = r->room;
    ASSERT_NE(removedRoom, 0);
    for (const auto& who : cast) {
        std::size_t removals = 0;
        for (const auto& m : peers[who.name].messages()) {
            const auto* r = std::get_if<msg::RoomRemoved>(&m);
            // Adds 1 for a removal of R and 0 for any other message, so a user told twice fails as
            // surely as one not told.
            removals += r && r->room == removedRoom;
        }
        EXPECT_EQ(removals, who.told ? 1u : 0u) << who.name;
    }
    for (const char* name : {"early", "viewer", "late", "visitor", "stranger"})
        zone.logout(*users[name]);
}

TEST(ServerZone, TheLobbyHearsOfARoomAsItIsWhenTheBatchGoes) {
    std::string error;
    auto config =
        parseServerConfig(R"({"zones":[{"name":"z","userRoomMaxUsers":2,)"
                          R"("rooms":[{"name":"The Lobby","isGame":false,"maxUsers":100}]}]})",
                          error);
    ASSERT_TRUE(config) << error;
    Zone zone(config->zones[0]);
    RecordingPeer viewerPeer, hostPeer, guestPeer;
    auto viewer = zone.login(viewerPeer, 1, "viewer").user;
    auto host = zone.login(hostPeer, 2, "host").user;
    auto guest = zone.login(guestPeer, 3, "guest").user;
    zone.join(*viewer, "The Lobby");
    // Leaves the answer to createRoom as the first message that the host's recording holds.
    hostPeer.frames.clear();
    zone.createRoom(*host, msg::CreateRoom{"X", true, 2, 0});
    zone.join(*host, "X");
    zone.join(*guest, "X");
    // From here the viewer's recording holds just the batch sent by the flush below.
    viewerPeer.frames.clear();
    zone.flushListChanges();

    // The addition already shows both users; the counts that follow agree.
    std::vector<std::int32_t> seen;
    for (const auto& m : viewerPeer.messages()) {
        if (const auto* added = std::get_if<msg::RoomAdded>(&m))
            seen.push_back(added->room.userCount);
        if (const auto* counts = std::get_if<msg::UserCountChange>(&m))
            for (const auto& c : counts->counts)
                if (c.room != 1) seen.push_back(c.userCount);  // 1: the lobby
    }
    // The first 2 comes from the addition and the second from the count change. An addition
    // written when the room was created would have shown 0 users.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 2}));
    // The creator was answered at once, with the room as it was then.
    const auto hostMessages = hostPeer.messages();  // a decoded copy: keep it alive
    ASSERT_FALSE(hostMessages.empty());
    const auto* answer = std::get_if<msg::RoomAdded>(&hostMessages.front());
    ASSERT_TRUE(answer);
    // Creating a room does not put its creator inside, and this answer was recorded before the two
    // joins, hence 0.
    EXPECT_EQ(answer->room.userCount, 0);
    for (auto* u : {viewer.get(), host.get(), guest.get()}) zone.logout(*u);
}

// Takes frames and forgets them.
class IgnoringPeer : public Peer {
public:
    // Lets one object stand for a whole crowd without storing the messages that each join and
    // update sends to the users already there.
    void deliver(const SharedFrame&) override {}
    std::int32_t peerId() const override { return 1; }
};

TEST(ServerZone, JoiningACrowdedRoomTakesNoMoreOfTheSendQueueThanALogin) {
    // More users than half the frames a connection may have queued, each too
    // large for many of them to share the room's own frame: the users that do
    // not fit it must not take a queue entry each, or a lobby of thousands
    // cuts its newcomers as clients that do not read.
    std::string error;
    auto config = parseServerConfig(
        R"({"zones":[{"name":"z","rooms":[{"name":"Lobby","isGame":false,"maxUsers":10000}]}]})",
        error);
    ASSERT_TRUE(config) << error;
    Zone zone(config->zones[0]);
    // With one frame for each user, the join would take at least 200 frames more than the limit
    // checked below.
    const std::int32_t crowd = static_cast<std::int32_t>(kMaxLoginReplyFrames) + 200;
    IgnoringPeer quiet;
    VarList vars;
    // Ten variables whose names are 30 equal letters, from a to j, with values 0 to 9: that is 300
    // bytes of names alone for each user.
    for (int v = 0; v < 10; ++v) vars.push_back({std::string(30, static_cast<char>('a' + v)), v});
    std::vector<std::shared_ptr<User>> users;
    for (std::int32_t id = 1; id <= crowd; ++id) {
        users.push_back(zone.login(quiet, id, "u" + std::to_string(id)).user);
        ASSERT_TRUE(users.back());
        zone.join(*users.back(), "Lobby");
    }
    for (auto& u : users) zone.setVariables(*u, vars);

    RecordingPeer peer;
    auto joiner = zone.login(peer, crowd + 1, "joiner").user;
    ASSERT_TRUE(joiner);
    // Drops the login reply, so the frames and bytes counted below belong to the join alone.
    peer.frames.clear();
    zone.join(*joiner, "Lobby");

    std::size_t bytes = 0;
    for (const auto& f : peer.frames) bytes += f.size();
    // Both limits are checked, since putting many users into one delivery saves frames but not
    // bytes.
    EXPECT_LE(peer.frames.size(), kMaxLoginReplyFrames);
    EXPECT_LE(bytes, kMaxLoginReplyBytes);
    // Every user once, in join order, all at the number the join left.
    std::vector<std::int32_t> ids;
    std::uint64_t seq = 0;
    for (const auto& m : peer.messages()) {
        // The users come in two ways: those that fit are listed in RoomJoined, and the rest follow
        // as UserEntered. Both feed one list of ids, so a user missed or sent twice where one way
        // hands over to the other is found.
        if (const auto* j = std::get_if<msg::RoomJoined>(&m)) {
            seq = j->room.seq;
            // The count covers the whole room, the joiner included, even when the list in this
            // message holds just part of it.
            EXPECT_EQ(j->room.userCount, crowd + 1);
            for (const auto& u : j->room.users) ids.push_back(u.id);
        } else if (const auto* e = std::get_if<msg::UserEntered>(&m)) {
            // The newcomer gets these entries as part of its picture of the room and not as new
            // events, so they repeat the number from RoomJoined instead of counting on from it.
            EXPECT_EQ(e->seq, seq);
            // The crowd's ten variables must come along; the joiner has set none.
            EXPECT_EQ(e->user.vars.size(), e->user.id == joiner->id ? 0u : vars.size());
            ids.push_back(e->user.id);
        }
    }
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(crowd + 1));
    // The ids were given out in join order from 1, so index 0 must hold 1 and the last index,
    // crowd, must hold the joiner's crowd + 1.
    for (std::int32_t i = 0; i <= crowd; ++i) ASSERT_EQ(ids[static_cast<std::size_t>(i)], i + 1);
    zone.logout(*joiner);
    for (auto& u : users) zone.logout(*u);
}

TEST(ServerZone, ABurstOfRoomsBetweenTwoFlushesReachesTheLobbyInPiecesThatFit) {
    // Rooms made and emptied again and again while the flush is late (a
    // loaded server, a swarm of clients): each piece must still fit a
    // viewer's send queue, and every change must arrive once, in order.
    std::string error;
    auto config =
        parseServerConfig(R"({"zones":[{"name":"z","userRoomMaxUsers":2,)"
                          R"("rooms":[{"name":"The Lobby","isGame":false,"maxUsers":100}]}]})",
                          error);
    ASSERT_TRUE(config) << error;
    Zone zone(config->zones[0]);
    RecordingPeer viewerPeer;
    IgnoringPeer hostPeer;
    auto viewer = zone.login(viewerPeer, 1, "viewer").user;
    auto host = zone.login(hostPeer, 2, "host").user;
    zone.join(*viewer, "The Lobby");
    const int cycles = 30000;
    // Leaves six bytes for the number. The largest, 29999, takes five, so the names stay within
    // kMaxNameBytes while being nearly as long as allowed, which makes the batch large.
    const std::string longName(kMaxNameBytes - 6, 'r');
    for (int i = 0; i < cycles; ++i) {
        const std::string name = longName + std::to_string(i);
        zone.createRoom(*host, msg::CreateRoom{name, true, 2, 0});
        zone.join(*host, name);
        // A user is in one room at a time, so going back to the lobby leaves the new room empty.
        // It was made by a user, so it is removed, and the next cycle starts from the same state.
        zone.join(*host, "The Lobby");  // the room empties and goes
    }
    // The one flush in the test comes after all 30000 cycles, so additions and removals have piled
    // up to 60000 changes by now.
    zone.flushListChanges();

    // Looks at whole deliveries and not at single frames inside them, as a delivery may hold
    // several.
    for (const auto& f : viewerPeer.frames) ASSERT_LE(f.size(), kMaxLoginReplyBytes);
    std::vector<std::int32_t> added, removed;
    for (const auto& m : viewerPeer.messages()) {
        if (const auto* a = std::get_if<msg::RoomAdded>(&m)) added.push_back(a->room.id);
        if (const auto* r = std::get_if<msg::RoomRemoved>(&m)) {
            ASSERT_FALSE(added.empty());
            EXPECT_EQ(r->room, added.back());  // each goes after its own addition
            removed.push_back(r->room);
        }
    }
    ASSERT_EQ(added.size(), static_cast<std::size_t>(cycles));
    // Together with the size check above, this shows that no removal was lost, repeated or moved
    // out of order.
    EXPECT_EQ(removed, added);
    zone.logout(*host);
    zone.logout(*viewer);
}

TEST(ServerConfig, TheDefaultConfigIsTheFirstThatExists) {
    // The content does not matter to findConfig, which picks by existence; "{}" would not pass the
    // parser.
    const TempFile first("{}"), second("{}");
    const ConfigLocation missing{"/nonexistent/zones.json", "nowhere"};
    const ConfigLocation a{first.path(), "first"}, b{second.path(), "second"};
    EXPECT_EQ(findConfig({a, b})->where, "first");
    // The order of the list decides, not the order in which the files were made: b comes before a
    // here, so "second" is found.
    EXPECT_EQ(findConfig({missing, b, a})->where, "second");
    EXPECT_FALSE(findConfig({missing}));
    // A folder exists too but cannot be read as a config, so it does not count as found.
    EXPECT_FALSE(findConfig({{"/tmp", "a folder"}}));

    // The server looks beside itself first, then in the data folder (from its
    // own folder, then at the configured prefix), then in the sources.
    const auto places = defaultConfigLocations();
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0].where, "beside the executable");
    EXPECT_EQ(places[1].where, "in the installed data folder");
    EXPECT_EQ(places[2].where, "in the installed data folder");
    EXPECT_EQ(places[3].path, QUILLON_SERVER_CONFIG);
}

// The store of matches relies on this order: whoever observes the referee
// has every accepted move and every result before any user hears of it.
class OrderObserver : public MatchObserver {
public:
    // Keeps a reference, so the peer must outlive the observer; the test declares the peers first.
    explicit OrderObserver(const RecordingPeer& peer) : peer_(peer) {}
    void matchStarted(const MatchKey& key, const Match&, const std::string& white,
                      const std::string& black) override {
        // Each entry ends with, or includes, what the peer had received when the call was made.
        // The order of observer and peer can thus be read from the text afterwards.
        calls.push_back("start " + key.room + " " + white + "-" + black + " " +
                        std::to_string(relayedSoFar()));
    }
    void stepAccepted(const MatchKey&, const Match& match, int seat,
                      const MoveRequest& request) override {
        calls.push_back("step " + std::to_string(seat) + " " + std::to_string(request.code) + " " +
                        std::to_string(relayedSoFar()) + " " +
                        std::to_string(match.acceptedSteps()));
    }
    void matchFinished(const MatchKey&, const Match& match) override {
        calls.push_back("end " + writeResult(match.result()) + " " + std::to_string(endsSoFar()));
    }
    std::vector<std::string> calls;

private:
    std::size_t relayedSoFar() const {
        std::size_t n = 0;
        // Decodes the peer's whole recording again at each call, because the count wanted is the
        // one at this instant.
        for (const auto& m : peer_.messages())
            n += std::holds_alternative<msg::UserVariablesUpdate>(m);
        return n;
    }
    std::size_t endsSoFar() const {
        std::size_t n = 0;
        for (const auto& m : peer_.messages())
            if (auto* w = std::get_if<msg::Warning>(&m)) n += w->message.rfind("game over", 0) == 0;
        // rfind with position 0 matches at the start alone, so a warning that merely mentions
        // "game over" later in its text is not counted.
        return n;
    }
    const RecordingPeer& peer_;
};

TEST(Referee, TheObserverHasEveryMoveAndResultBeforeThePeer) {
    ZoneConfig config;
    config.name = "z";
    config.rooms = {{"g", true, 2}};
    Zone zone(config);
    RecordingPeer whitePeer, blackPeer;
    OrderObserver observer(blackPeer);
    RefereeSettings referee;
    referee.codes = MoveCodes::PresetRooms;
    // The referee gets a plain pointer, so the observer must live as long as matches can report to
    // it; both users are logged out before it goes.
    referee.observer = &observer;
    referee.logResults = false;
    // Set before anyone joins, so that the start of the match is reported as well.
    zone.setReferee(referee);
    auto white = zone.login(whitePeer, 1, "W").user;
    auto black = zone.login(blackPeer, 2, "B").user;
    // The first to join plays white and the second join starts the match, which is why the first
    // entry expected is "start g W-B 0".
    zone.join(*white, "g");
    zone.join(*black, "g");
    // Builds the five variables a client of the preset rooms sends for a step. Giving up needs
    // just the code, so the squares default to 0.
    auto move = [](int code, int fc = 0, int fr = 0, int tc = 0, int tr = 0) {
        return VarList{
            {"turn", code}, {"fromcol", fc}, {"fromrow", fr}, {"colAt", tc}, {"rowAt", tr}};
    };
    zone.setVariables(*white, move(0, 4, 3, 4, 2));  // accepted, relayed to black
    zone.setVariables(*black, move(0, 4, 1, 4, 2));  // out of turn: not observed
    zone.setVariables(*white, move(8));              // "black wins": white gives up
    // The counts are what black had heard at each call: version-1 peers get
    // the result as a warning.
    const std::vector<std::string> expected = {"start g W-B 0", "step 1 0 0 1", "step 1 8 1 2",
                                               "end white gives up 0"};
    // "step 1 0 0 1" reads: seat 1, code 0, no update relayed to black yet, one step accepted. In
    // "step 1 8 1 2" black has the first move but not the giving up, which is step 2. The final 0
    // means that no "game over" had reached black when the observer was told.
    EXPECT_EQ(observer.calls, expected);
    // Black heard both accepted moves and the result, after the observer.
    std::size_t vars = 0;
    bool ended = false;
    for (const auto& m : blackPeer.messages()) {
        vars += std::holds_alternative<msg::UserVariablesUpdate>(m);
        if (auto* w = std::get_if<msg::Warning>(&m))
            ended = ended || w->message.find("game over: white gives up") != std::string::npos;
    }
    // White's move and its giving up; black's step out of turn adds nothing.
    EXPECT_EQ(vars, 2u);
    EXPECT_TRUE(ended);
    zone.logout(*white);
    zone.logout(*black);
}

// A peer whose last word the test sets, so that the sweep's time is the test's.
class QuietPeer : public RecordingPeer {
public:
    std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();
    // The sweep judges silence by this time, so setting heard lets a test play through minutes
    // without waiting.
    std::chrono::steady_clock::time_point lastHeard() const override { return heard; }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& m : messages())
            if (auto* w = std::get_if<msg::Warning>(&m)) out.push_back(w->message);
        return out;
    }
    bool heardOf(const std::string& part) const {
        for (const auto& w : warnings())
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
};

class ResultObserver : public MatchObserver {
public:
    void matchStarted(const MatchKey&, const Match&, const std::string&,
                      const std::string&) override {}
    void stepAccepted(const MatchKey&, const Match&, int, const MoveRequest&) override {}
    void matchFinished(const MatchKey&, const Match& match) override {
        // Joins the result and the way the match ended, giving for example "white wins
        // (abandoned)", so one comparison checks both.
        results.push_back(writeResult(match.result()) + " (" +
                          std::string(matchEndName(match.end())) + ")");
    }
    std::vector<std::string> results;
};

TEST(Referee, SeatsAwayComeBackOrLoseOnTheSweepsClock) {
    using namespace std::chrono_literals;
    ZoneConfig config;
    config.name = "z";
    config.rooms = {{"g", true, 2}};
    // Needed by the second half of the test, where the host creates its own room for two.
    config.userRoomMaxUsers = 2;
    Zone zone(config);
    ResultObserver observer;
    RefereeSettings referee;
    referee.codes = MoveCodes::PresetRooms;
    referee.seatSilence = 10s;
    referee.grace = 60s;
    referee.observer = &observer;
    referee.logResults = false;
    zone.setReferee(referee);
    // A mere starting point: later times are written as offsets from it and passed to
    // sweepMatches, so the test never sleeps.
    const auto t0 = std::chrono::steady_clock::now();

    {
        // Silent, then heard again within the grace: back, and the game goes on.
        QuietPeer wp, bp;
        auto w = zone.login(wp, 1, "W").user;
        auto b = zone.login(bp, 2, "B").user;
        zone.join(*w, "g");
        zone.join(*b, "g");
        // Overwrites the times set when the peers were constructed, so both silences are measured
        // from exactly t0.
        wp.heard = bp.heard = t0;
        // Nine seconds is still under the ten allowed, so nobody counts as away.
        zone.sweepMatches(t0 + 9s);
        EXPECT_FALSE(wp.heardOf("away"));
        wp.heard = t0 + 11s;
        // Black has been silent for 11 s and white for none, so black alone is away. Its grace of
        // 60 s would run out at t0 + 71 s.
        zone.sweepMatches(t0 + 11s);
        EXPECT_TRUE(wp.heardOf("your opponent is away: the game is yours in 60 s"));
        EXPECT_FALSE(bp.heardOf("away")) << "white spoke within the silence";
        // Both are heard at 30 s, well before the grace ends, so the sweep must bring black back.
        bp.heard = wp.heard = t0 + 30s;
        zone.sweepMatches(t0 + 30s);
        EXPECT_TRUE(wp.heardOf("your opponent is back"));
        // Silent again: a new grace, counted from then.
        wp.heard = t0 + 100s;
        // Black was last heard at 30 s and has now been silent for 11 s, so it is away again, with
        // a grace that lasts until t0 + 101 s. White's time was set ahead to 100 s so that it
        // stays present.
        zone.sweepMatches(t0 + 41s);
        zone.sweepMatches(t0 + 100s);
        // At 100 s black has used 59 s of the new grace. Had the first one gone on counting from
        // 11 s, the match would have ended at 71 s.
        EXPECT_TRUE(observer.results.empty());
        // Now 61 s have passed since black was found away, so the match is lost for it.
        zone.sweepMatches(t0 + 102s);
        EXPECT_EQ(observer.results, std::vector<std::string>{"white wins (abandoned)"});
        EXPECT_TRUE(bp.heardOf("game over: white wins (abandoned)"));
        // Both peers end with this block while the zone lives on, so their users have to be logged
        // out first.
        zone.logout(*w);
        zone.logout(*b);
    }
    observer.results.clear();
    {
        // Both seats gone from a created room: it goes, and the seat that
        // left first has lost.
        QuietPeer hp, gp;
        auto host = zone.login(hp, 3, "H").user;
        auto guest = zone.login(gp, 4, "G").user;
        zone.createRoom(*host, msg::CreateRoom{"h", true, 2, 0});
        // Joining first gives the host white, so the guest is black and loses by leaving first.
        zone.join(*host, "h");
        zone.join(*guest, "h");
        zone.logout(*guest);
        // A logout makes the seat away at once, without a sweep, but does not yet decide the
        // match: the guest still has its grace.
        EXPECT_TRUE(hp.heardOf("your opponent is away"));
        EXPECT_TRUE(observer.results.empty());
        zone.logout(*host);
        // With the second seat gone as well, the room is removed and the match is settled at once.
        // No sweep was made in this block, so the result cannot come from the grace running out.
        EXPECT_EQ(observer.results, std::vector<std::string>{"white wins (abandoned)"});
    }
}

}  // namespace
