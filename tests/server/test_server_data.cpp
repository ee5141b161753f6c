// quillon-server with --data-dir: the folder it holds, the file it sets aside.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ServerProcess.h"
#include "server/store/ServerStore.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace msg = gameserver::msg;

namespace {

// A player on a raw connection that speaks the referee's protocol.
struct Player {
    // Logs in as `name`, or with `token` when one is given.
    Player(int port, const std::string& name, const std::string& withToken = {}) : c(port) {
        // The steps are chained with &&, so the first that fails leaves `ok` false and skips the
        // rest. gtest's ASSERT macros cannot be used in a constructor, so the outcome stays in
        // `ok` and `error` for the test to check.
        ok = c.send(msg::Hello{gameserver::kRefereeProtocolVersion}) &&
             c.nextOf<msg::Welcome>().has_value() &&
             (withToken.empty() ? c.send(msg::Login{name, "", "quillonMMOV4"})
                                : c.send(msg::Resume{withToken, "quillonMMOV4"}));
        // Messages other than the two login answers are passed over. The loop ends with LoginOk,
        // with LoginError, which fills `error`, or when no message comes, which leaves `error`
        // empty.
        while (ok) {
            auto m = c.next();
            if (!m) ok = false;
            if (auto* e = m ? std::get_if<msg::LoginError>(&*m) : nullptr) {
                error = e->message;
                ok = false;
            }
            if (auto* l = m ? std::get_if<msg::LoginOk>(&*m) : nullptr) {
                id = l->user.id;
                loggedAs = l->user.name;
                break;
            }
        }
        // A server with a data folder follows the login with the next token.
        if (ok) {
            // A missing token does not clear `ok`: the login itself has succeeded, and `token`
            // just stays empty. Tests that need the token check its size or use it to log in
            // again.
            auto t = c.nextOf<msg::SessionToken>();
            if (t) token = t->token;
        }
    }
    // Seats go by the order of joining: in these tests the first to join a room plays white and
    // the second black. A refused join answers with RoomJoinError, so this returns false; a test
    // that wants the refusal's text sends JoinRoom itself.
    bool join(const std::string& room) {
        return c.send(msg::JoinRoom{room}) && c.nextOf<msg::RoomJoined>().has_value();
    }
    // Columns count from a = 0 and rows from the top of a five-row board, so the rank is 5 minus
    // the row: e2 is (4, 3), e3 is (4, 2), d4 is (3, 1). A `turn` of 0 makes a step; 1 ends the
    // turn, with the squares left at zero.
    bool play(std::int32_t turn, std::int32_t fc, std::int32_t fr, std::int32_t tc,
              std::int32_t tr) {
        // True means only that the message was sent. Whether the referee took the step shows
        // later: the peer gets UserVariablesUpdate, or the sender gets StepRefused.
        return c.send(msg::SetUserVariables{
            {{"turn", turn}, {"fromcol", fc}, {"fromrow", fr}, {"colAt", tc}, {"rowAt", tr}}});
    }
    // The connection lives as long as the Player, so destroying the Player is how a test makes a
    // device disappear.
    RawConnection c;
    bool ok = false;
    std::int32_t id = 0;
    // `loggedAs` is the name the server gave, which can differ from the one asked for. `token` is
    // the one for the next login, not the one this login was made with.
    std::string loggedAs, token, error;
};

// A fresh temporary folder for one test. Declare it before the servers and stores that use it:
// locals are destroyed in reverse order, so the folder is then removed last, also when a failed
// ASSERT returns from the test early.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "quillon-data-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place, so it needs the string's
        // own writable buffer.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

TEST(ServerData, TheFolderIsHeldByOneServerAndKeptAcrossARestart) {
    Folder dir;
    // A subfolder that does not exist yet, so the server has to make it as well as the database in
    // it.
    const std::string data = (dir.path / "data").string();
    {
        ServerProcess first({"--data-dir", data});
        ASSERT_TRUE(first.running()) << first.output();
        EXPECT_TRUE(first.waitForLine("data: " + data + "/quillon-server.db (0 matches", 5s))
            << first.output();
        // `first` is still running here, which is what makes the folder taken. The second server
        // has to give up by itself, with exit code 2, and not wait for the folder.
        ServerProcess second({"--data-dir", data});
        EXPECT_EQ(second.waitForExit(), 2) << second.output();
        EXPECT_NE(second.output().find("in use by another quillon-server"), std::string::npos)
            << second.output();
        // SIGKILL cannot be caught, so the server gets no chance to tidy up. The status is the
        // signal's number added to 128: 128 + 9 = 137.
        EXPECT_EQ(first.stop(SIGKILL), 128 + SIGKILL);
    }
    // A killed server leaves nothing that stops the next.
    ServerProcess again({"--data-dir", data});
    EXPECT_TRUE(again.running()) << again.output();
}

TEST(ServerData, ADamagedDatabaseIsSetAsideAndTheServerServes) {
    Folder dir;
    const fs::path file = dir.path / "quillon-server.db";
    // These 15 bytes are not the header of an SQLite file, so the database cannot be opened as
    // one.
    std::ofstream(file, std::ios::binary) << "not a database\n";
    ServerProcess server({"--data-dir", dir.path.string()});
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_NE(server.output().find("is damaged"), std::string::npos) << server.output();
    bool asideKept = false;
    // Only the start of the new name is fixed, so the folder is searched for it. The rfind from
    // position 0 is a "starts with" test, and the contents are compared to show that the old file
    // was moved and not rewritten.
    for (const auto& e : fs::directory_iterator(dir.path)) {
        const auto name = e.path().filename().string();
        if (name.rfind("quillon-server.db.damaged-", 0) == 0) {
            std::ifstream in(e.path(), std::ios::binary);
            asideKept = std::string(std::istreambuf_iterator<char>(in), {}) == "not a database\n";
        }
    }
    EXPECT_TRUE(asideKept);
    // Setting the file aside is half of the promise; the server must also accept connections
    // afterwards.
    RawConnection c(server.port());
    EXPECT_TRUE(c.connected());
}

TEST(ServerData, AMatchAndItsAcceptedStepsOutliveAKilledServer) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    {
        ServerProcess server({"--data-dir", data, "--quiet"});
        ASSERT_TRUE(server.running()) << server.output();
        Player white(server.port(), "Ana"), black(server.port(), "Bo");
        ASSERT_TRUE(white.ok && black.ok);
        ASSERT_TRUE(white.join("Room 3"));
        ASSERT_TRUE(black.join("Room 3"));
        ASSERT_TRUE(white.c.nextOf<msg::MatchStart>());
        ASSERT_TRUE(black.c.nextOf<msg::MatchStart>());
        // e2 to e3, capturing e4 by approach, then the end of white's turn;
        // black's try out of turn is refused and must not be kept.
        ASSERT_TRUE(black.play(0, 4, 1, 4, 2));
        ASSERT_TRUE(black.c.nextOf<msg::StepRefused>());
        // Each entry is turn, from column, from row, to column, to row, as play() takes them. The
        // second only ends the turn, yet it is stored as a step of its own.
        for (const auto& step : {std::array{0, 4, 3, 4, 2}, std::array{1, 0, 0, 0, 0}}) {
            ASSERT_TRUE(white.play(step[0], step[1], step[2], step[3], step[4]));
            // The peer hears of the step once it is kept: the kill comes after.
            auto relayed = black.c.nextOf<msg::UserVariablesUpdate>();
            ASSERT_TRUE(relayed) << server.output();
            EXPECT_EQ(relayed->user, white.id);
        }
        // The kill comes while both players are still connected, so the server never sees them
        // leave and the match stays in progress.
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    }
    {
        // The database is read through the server's own store class. The block closes the store
        // before the next server opens the same folder.
        auto opened = gameserver::ServerStore::open(data);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        const auto matches = opened.store->loadInProgress();
        ASSERT_EQ(matches.size(), 1u);
        EXPECT_EQ(matches[0].start.zone, "quillonMMOV4");
        EXPECT_EQ(matches[0].start.room, "Room 3");
        EXPECT_EQ(matches[0].start.white, "Ana");
        EXPECT_EQ(matches[0].start.black, "Bo");
        // Two steps and not three: black's refused one has left no trace.
        ASSERT_EQ(matches[0].steps.size(), 2u);
        const gameserver::StepValues expected[] = {{0, 4, 3, 4, 2}, {1, 0, 0, 0, 0}};
        for (std::size_t i = 0; i < 2; ++i) {
            // Plies count from 0 without gaps, and ending the turn takes a number too. Both belong
            // to White, since the turn passes only after the second.
            EXPECT_EQ(matches[0].steps[i].ply, static_cast<std::int64_t>(i));
            EXPECT_EQ(matches[0].steps[i].by, gameserver::Colour::White);
            EXPECT_EQ(matches[0].steps[i].move, expected[i]);
        }
    }
    ServerProcess again({"--data-dir", data});
    ASSERT_TRUE(again.running()) << again.output();
    EXPECT_TRUE(again.waitForLine("(1 matches in progress)", 5s)) << again.output();
}

TEST(ServerData, AfterARestartThePlayersComeBackWithTheirTokensAndTheGameGoesOn) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    std::string anaToken, boToken;
    {
        ServerProcess server({"--data-dir", data, "--quiet"});
        ASSERT_TRUE(server.running()) << server.output();
        Player white(server.port(), "Ana"), black(server.port(), "Bo");
        ASSERT_TRUE(white.ok && black.ok) << white.error << black.error;
        ASSERT_EQ(white.token.size(), 64u);
        EXPECT_NE(white.token, black.token);
        // The tokens are copied out because the Players end with this block, and the next server
        // must be given exactly these.
        anaToken = white.token;
        boToken = black.token;
        ASSERT_TRUE(white.join("Room 3") && black.join("Room 3"));
        ASSERT_TRUE(black.c.nextOf<msg::MatchStart>());
        for (const auto& step : {std::array{0, 4, 3, 4, 2}, std::array{1, 0, 0, 0, 0}}) {
            ASSERT_TRUE(white.play(step[0], step[1], step[2], step[3], step[4]));
            ASSERT_TRUE(black.c.nextOf<msg::UserVariablesUpdate>());
        }
        server.stop(SIGKILL);
    }
    ServerProcess server({"--data-dir", data, "--quiet"});
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_TRUE(server.waitForLine("1 matches back in their rooms", 5s)) << server.output();

    // Nobody else takes a seat that waits for its player.
    Player stranger(server.port(), "Cy");
    ASSERT_TRUE(stranger.ok);
    // Sent by hand, as join() waits for RoomJoined and would not give the refusal's text.
    ASSERT_TRUE(stranger.c.send(msg::JoinRoom{"Room 3"}));
    auto refused = stranger.c.nextOf<msg::RoomJoinError>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "the room's game waits for its players");

    // With a token the name is not sent at all, so "Ana" below can only come from what the server
    // kept with the token.
    Player white(server.port(), "", anaToken);
    ASSERT_TRUE(white.ok) << white.error;
    EXPECT_EQ(white.loggedAs, "Ana");
    EXPECT_EQ(white.token.size(), 64u);
    EXPECT_NE(white.token, anaToken) << "a new token for each login";
    {
        // The login above has used this token up, so a second try with it must fail, although
        // Ana's new token is still good.
        Player again(server.port(), "", anaToken);
        EXPECT_FALSE(again.ok) << "a token serves once";
        EXPECT_EQ(again.error, "the session token is unknown, used or expired");
    }
    ASSERT_TRUE(white.join("Room 3"));
    // A player who returns to a game gets its whole state after joining: who sits where, who is to
    // move and the record so far.
    auto state = white.c.nextOf<msg::MatchState>();
    ASSERT_TRUE(state) << server.output();
    // The ids compared are those of the new logins, so the restored seat must have been tied to
    // the new connection and not to an id from before the kill.
    EXPECT_EQ(state->white, white.id);
    EXPECT_EQ(state->toMove, 2) << "black to move, as before the kill";
    EXPECT_NE(state->record.find("e2-e3A"), std::string::npos) << state->record;

    Player black(server.port(), "", boToken);
    ASSERT_TRUE(black.ok) << black.error;
    ASSERT_TRUE(black.join("Room 3"));
    state = black.c.nextOf<msg::MatchState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->white, white.id);
    EXPECT_EQ(state->black, black.id);
    // White was seated first, so black's return reaches white as a change of seat status.
    auto back = white.c.nextOf<msg::SeatStatus>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->user, black.id);
    EXPECT_TRUE(back->connected);

    // The game goes on from its last step (e4 and e5 are gone): d4 to e5
    // takes c3, b2 and a1 by withdrawal.
    ASSERT_TRUE(black.play(0, 3, 1, 4, 0));
    auto relayed = white.c.nextOf<msg::UserVariablesUpdate>();
    if (!relayed) {
        // If the step was not relayed, the referee's reason for refusing it goes into the failure
        // message; it is sent to black, who made the step.
        auto why = black.c.nextOf<msg::StepRefused>(1s);
        FAIL() << "not relayed: " << (why ? why->reason : "no answer");
    }
    EXPECT_EQ(relayed->user, black.id);
    server.stop(SIGKILL);

    auto opened = gameserver::ServerStore::open(data);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    const auto matches = opened.store->loadInProgress();
    ASSERT_EQ(matches.size(), 1u);
    // Two steps from before the kill and one after it, in one match: the restored game goes on
    // under its old entry and does not start a second.
    ASSERT_EQ(matches[0].steps.size(), 3u);
    EXPECT_EQ(matches[0].steps[2].by, gameserver::Colour::Black);
    EXPECT_EQ(matches[0].steps[2].move, (gameserver::StepValues{0, 3, 1, 4, 0}));
}

TEST(ServerData, APlayerWhoseConnectionEndsComesBackToItsSeatWithItsToken) {
    Folder dir;
    ServerProcess server({"--data-dir", dir.path.string(), "--quiet"});
    ASSERT_TRUE(server.running()) << server.output();
    Player white(server.port(), "Ana");
    // Held by pointer so that this one connection can be ended in the middle of the test while
    // white's stays open.
    auto black = std::make_unique<Player>(server.port(), "Bo");
    ASSERT_TRUE(white.ok && black->ok);
    ASSERT_TRUE(white.join("Room 5") && black->join("Room 5"));
    ASSERT_TRUE(white.play(0, 4, 3, 4, 2));
    ASSERT_TRUE(black->c.nextOf<msg::UserVariablesUpdate>());
    ASSERT_TRUE(white.play(1, 0, 0, 0, 0));
    ASSERT_TRUE(black->c.nextOf<msg::UserVariablesUpdate>());
    // Copied before the reset, which destroys the Player and its token with it.
    const std::string token = black->token;
    black.reset();  // the device is gone
    // Waiting for this notice also makes sure the server has let go of the old connection. A login
    // made before that would find the name still taken and get "Bo_2" instead of "Bo".
    auto away = white.c.nextOf<msg::SeatStatus>();
    ASSERT_TRUE(away);
    EXPECT_FALSE(away->connected);

    Player back(server.port(), "", token);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.loggedAs, "Bo");
    ASSERT_TRUE(back.join("Room 5"));
    auto state = back.c.nextOf<msg::MatchState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->black, back.id);
    // The server was never stopped here, so the turn white ended before the disconnection must
    // still be in force: 2 is black.
    EXPECT_EQ(state->toMove, 2);
    auto seated = white.c.nextOf<msg::SeatStatus>();
    ASSERT_TRUE(seated);
    EXPECT_TRUE(seated->connected);
    EXPECT_EQ(seated->user, back.id);
    ASSERT_TRUE(back.play(0, 3, 1, 4, 0));
    auto relayed = white.c.nextOf<msg::UserVariablesUpdate>();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->user, back.id);
}

// A write that fails for a while (another program holding the database's
// lock past the wait, a full disk) must not cost the match every later
// step: the steps it could not write go with the next that can be.
TEST(ServerData, StepsAFailedWriteLeftBehindAreWrittenWithTheNextOne) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    ServerProcess server({"--data-dir", data, "--quiet"});
    ASSERT_TRUE(server.running()) << server.output();
    Player white(server.port(), "Ana"), black(server.port(), "Bo");
    ASSERT_TRUE(white.ok && black.ok);
    ASSERT_TRUE(white.join("Room 3") && black.join("Room 3"));
    ASSERT_TRUE(black.c.nextOf<msg::MatchStart>());
    ASSERT_TRUE(white.play(0, 4, 3, 4, 2));
    ASSERT_TRUE(black.c.nextOf<msg::UserVariablesUpdate>());

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((fs::path(data) / "quillon-server.db").c_str(), &holder), SQLITE_OK);
    // Lets this connection wait up to 10 seconds for the lock if the server is just then writing.
    sqlite3_busy_timeout(holder, 10000);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    // Until the rollback no other connection can write to the database.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The end of white's turn waits out the server's patience, is not
    // written, and is relayed all the same.
    ASSERT_TRUE(white.play(1, 0, 0, 0, 0));
    // The long limit leaves room for the server's own wait on the lock, which comes before the
    // relay.
    ASSERT_TRUE(black.c.nextOf<msg::UserVariablesUpdate>(30s)) << server.output();
    // The lock must be gone before black plays, so that black's step is the first write that can
    // succeed and has to take the missed one along.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    ASSERT_TRUE(black.play(0, 3, 1, 4, 0));
    ASSERT_TRUE(white.c.nextOf<msg::UserVariablesUpdate>(30s)) << server.output();
    // A kill, so the missed step cannot have been saved by an orderly shutdown; it must have gone
    // in with black's.
    server.stop(SIGKILL);

    auto opened = gameserver::ServerStore::open(data);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    const auto matches = opened.store->loadInProgress();
    ASSERT_EQ(matches.size(), 1u);
    ASSERT_EQ(matches[0].steps.size(), 3u);
    // This is the step whose write failed. It must stand at its own place, between white's capture
    // and black's reply.
    EXPECT_EQ(matches[0].steps[1].move, (gameserver::StepValues{1, 0, 0, 0, 0}));
    EXPECT_EQ(matches[0].steps[2].by, gameserver::Colour::Black);
    EXPECT_EQ(matches[0].steps[2].move, (gameserver::StepValues{0, 3, 1, 4, 0}));
}

// A player back with its token while its old connection still held the
// name plays under a "_2" name; the game is still that player's. Kept under
// the other name, the seat could not be proved after a restart, and the
// finished game would be listed for a player that does not exist.
TEST(ServerData, AGamePlayedUnderASecondNameIsTheTokensPlayersAfterARestart) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    std::string boToken;
    {
        ServerProcess server({"--data-dir", data, "--quiet"});
        ASSERT_TRUE(server.running()) << server.output();
        auto old = std::make_unique<Player>(server.port(), "Bo");
        ASSERT_TRUE(old->ok);
        // The old connection is still open and holds "Bo", so the token's login is accepted but
        // gets the name "Bo_2".
        Player bo(server.port(), "", old->token);
        ASSERT_TRUE(bo.ok) << bo.error;
        ASSERT_EQ(bo.loggedAs, "Bo_2");
        // The new login's token, since the old one was spent on it.
        boToken = bo.token;
        old.reset();
        Player ana(server.port(), "Ana");
        ASSERT_TRUE(ana.ok);
        // && runs left to right, so Ana joins first and gets white, which leaves black to Bo_2.
        ASSERT_TRUE(ana.join("Room 3") && bo.join("Room 3"));
        ASSERT_TRUE(bo.c.nextOf<msg::MatchStart>());
        ASSERT_TRUE(ana.play(0, 4, 3, 4, 2));
        ASSERT_TRUE(bo.c.nextOf<msg::UserVariablesUpdate>());
        server.stop(SIGKILL);
    }
    {
        auto opened = gameserver::ServerStore::open(data);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        const auto matches = opened.store->loadInProgress();
        ASSERT_EQ(matches.size(), 1u);
        // The seat is stored under the name the token belongs to, not the "Bo_2" it was played
        // under.
        EXPECT_EQ(matches[0].start.black, "Bo");
    }
    ServerProcess server({"--data-dir", data, "--quiet"});
    ASSERT_TRUE(server.running()) << server.output();
    Player bo(server.port(), "", boToken);
    ASSERT_TRUE(bo.ok) << bo.error;
    // After the restart nobody holds the name, so the same token now logs in under the plain one,
    // and the seat has to match it.
    EXPECT_EQ(bo.loggedAs, "Bo");
    ASSERT_TRUE(bo.c.send(msg::JoinRoom{"Room 3"}));
    ASSERT_TRUE(bo.c.nextOf<msg::RoomJoined>()) << "the seat is Bo's";
    auto state = bo.c.nextOf<msg::MatchState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->black, bo.id);
}

// The finished game of a running server's database, read beside it; waits
// up to `timeout` for one to be there.
std::optional<std::pair<std::string, std::string>> finishedGame(const fs::path& file,
                                                                Clock::duration timeout) {
    // Each round opens the database afresh and reads at most one row. A file that will not open, a
    // table that is not there yet and an empty table all count as "not yet" and are tried again
    // until the deadline.
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        sqlite3* db = nullptr;
        std::optional<std::pair<std::string, std::string>> found;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* st = nullptr;
            // The texts are copied into strings here because SQLite's pointers to them are no
            // longer valid once the statement is finalized.
            if (sqlite3_prepare_v2(db, "SELECT how, result FROM finished_games", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                found.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                              reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            // If the prepare failed, `st` is still null, and finalizing null does nothing.
            sqlite3_finalize(st);
        }
        // Closed after a failed open too, as SQLite usually hands back a handle that must be
        // released even then.
        sqlite3_close(db);
        if (found) return found;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// A zone whose clients' move codes changed between the runs (its config
// edited) reads the players' requests another way: a "no" to a draw would
// be a give-up. Its stored games cannot go on and are kept as abandoned.
TEST(ServerData, AMatchOfMoveCodesTheZoneNoLongerSpeaksDoesNotGoBack) {
    Folder dir;
    {
        // The stored match is made directly through the store, with no server involved, because a
        // server would write its own zone's codes. The block closes the store before the server
        // starts.
        auto opened = gameserver::ServerStore::open(dir.path);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        auto& store = *opened.store;
        const std::int64_t id = store.newMatchId();
        ASSERT_TRUE(store.createMatch(id, {"quillonMMOV4", "Room 3", "Ana", "Bo",
                                           gameserver::unixNowMs(), 0, "codes=hostRooms"}));
        // An ordinary legal first step, so the codes are the only thing that can keep this match
        // from going back.
        ASSERT_TRUE(store.appendStep(
            {id, 0, gameserver::Colour::White, {0, 4, 3, 4, 2}, "", gameserver::unixNowMs(), -1}));
    }
    ServerProcess server({"--data-dir", dir.path.string()});
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_TRUE(server.waitForLine("0 matches back in their rooms", 5s)) << server.output();
    const auto game = finishedGame(dir.path / "quillon-server.db", 20s);
    ASSERT_TRUE(game) << server.output();
    EXPECT_EQ(game->first, "abandoned");
}

TEST(ServerData, ARestoredGameNobodyComesBackToEndsAbandonedWithoutAWinner) {
    Folder dir;
    const std::string data = (dir.path / "data").string();
    {
        ServerProcess server({"--data-dir", data, "--quiet"});
        ASSERT_TRUE(server.running()) << server.output();
        Player white(server.port(), "Ana"), black(server.port(), "Bo");
        ASSERT_TRUE(white.ok && black.ok);
        ASSERT_TRUE(white.join("Room 4") && black.join("Room 4"));
        // White captures but does not end the turn. Being ahead in a half-finished turn must not
        // turn into a win.
        ASSERT_TRUE(white.play(0, 4, 3, 4, 2));
        ASSERT_TRUE(black.c.nextOf<msg::UserVariablesUpdate>());
        server.stop(SIGKILL);
    }
    // Both seats have been away since the same moment: neither left first.
    ServerProcess server({"--data-dir", data, "--quiet", "--grace", "0.2"});
    ASSERT_TRUE(server.running()) << server.output();
    // Nobody logs in to this second server: the short grace has to run out by itself, well within
    // the 20 seconds allowed here.
    const auto game = finishedGame(fs::path(data) / "quillon-server.db", 20s);
    ASSERT_TRUE(game) << server.output();
    EXPECT_EQ(game->first, "abandoned");
    EXPECT_EQ(game->second, "draw");
}

// A match whose stored steps the rules refuse part way (a file edited by
// hand, or rules changed since) cannot go on; its finished game keeps the
// steps that still replay, so nothing the players saw accepted is lost.
TEST(ServerData, AMatchWhoseStoredStepIsRefusedKeepsTheStepsBeforeIt) {
    Folder dir;
    {
        auto opened = gameserver::ServerStore::open(dir.path);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        auto& store = *opened.store;
        const std::int64_t id = store.newMatchId();
        ASSERT_TRUE(store.createMatch(id, {"quillonMMOV4", "Room 3", "Ana", "Bo",
                                           gameserver::unixNowMs(), 0, "codes=presetRooms"}));
        // Ply 0 captures on e3, ply 1 ends white's turn, and ply 2 moves white on from e3 to e4
        // when black is to move. Replay must therefore stop after two of the three.
        const gameserver::StepValues steps[] = {
            {0, 4, 3, 4, 2}, {1, 0, 0, 0, 0}, {0, 4, 2, 4, 1}};  // the last: white again
        // The store takes the out-of-turn step without complaint: it does not check the rules,
        // which are applied only when the server replays the match.
        for (std::int64_t ply = 0; ply < 3; ++ply)
            ASSERT_TRUE(store.appendStep(
                {id, ply, gameserver::Colour::White, steps[ply], "", gameserver::unixNowMs(), -1}));
    }
    ServerProcess server({"--data-dir", dir.path.string()});
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_TRUE(server.waitForLine("cannot go on", 5s)) << server.output();
    const auto game = finishedGame(dir.path / "quillon-server.db", 20s);
    ASSERT_TRUE(game) << server.output();
    EXPECT_EQ(game->first, "abandoned");
    std::string record;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((dir.path / "quillon-server.db").c_str(), &db,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // finishedGame() has already seen the row, so one read is enough here. Should the query
        // fail, `record` stays empty and the check below prints "[]".
        if (sqlite3_prepare_v2(db, "SELECT record FROM finished_games", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            record = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // The first step must still be in the record, which shows that the refused one did not take
    // the whole game with it.
    EXPECT_NE(record.find("e2-e3A"), std::string::npos) << "record: [" << record << "]";
}

TEST(ServerData, AnEmptyFolderNameIsRefused) {
    ServerProcess server(std::vector<std::string>{"--data-dir", ""});
    // An empty name ends the server with code 2, the same as a folder that is in use, so the
    // message is what tells the two apart.
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_NE(server.output().find("--data-dir needs a folder"), std::string::npos)
        << server.output();
}

}  // namespace
