// The server's database: matches and their steps across a reopen and a kill,
// damaged files, the folder's lock, session tokens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "engine/core/Log.h"
#include "server/store/ServerStore.h"
#include "server/store/StepWriter.h"

namespace fs = std::filesystem;
using namespace gameserver;

namespace {

// Exercises the store directly, without a server process, on a folder that belongs to one test.
// The usual pattern is to write matches and steps, drop the store, open it again and compare what
// loads with a copy kept in memory. Steps are computed from match id and ply, so the expected
// value can be rebuilt at any point. Since one store at a time may hold the folder, a store must
// be destroyed before the next is opened. Two tests fork, because they need a process that is
// killed or one that runs as another user.
class StoreTest : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart; removing the folder first clears what
    // an aborted run with the same id may have left.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("quillon-store-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A failed open is reported here but does not stop the test, because fatal assertions cannot
    // be used in a function that returns a value. Callers therefore assert on the pointer before
    // using it.
    std::unique_ptr<ServerStore> open() {
        auto opened = ServerStore::open(dir_);
        EXPECT_NE(opened.store, nullptr) << opened.error;
        return std::move(opened.store);
    }
    fs::path file() const { return dir_ / ServerStore::kFileName; }

    fs::path dir_;
};

// All but the names is fixed, so two calls with the same arguments compare equal after a trip
// through the database.
MatchStart startOf(const std::string& room, const std::string& white, const std::string& black) {
    return {"quillonMMOV4", room, white, black, 1'700'000'000'000, 30'000, "vela=1"};
}

// A pure function of its arguments, with fields that vary from ply to ply so that swapped or
// shifted rows show up. Ply 5, for example, is Black's, with move {3, 5, 0, 6, 2} and 28,995 ms on
// the clock.
StoredStep stepOf(std::int64_t match, std::int64_t ply) {
    StoredStep s;
    s.matchId = match;
    s.ply = ply;
    s.by = ply % 2 ? Colour::Black : Colour::White;
    s.move = {static_cast<std::int32_t>(1 + ply % 3), static_cast<std::int32_t>(ply % 9),
              static_cast<std::int32_t>(ply % 5), static_cast<std::int32_t>((ply + 1) % 9),
              static_cast<std::int32_t>((ply + 2) % 5)};
    s.notation = "f3-e3W";
    s.atMs = 1'700'000'000'000 + ply * 1000;
    // Each fourth ply, starting with 0, stores -1, so a negative value has to survive the database
    // too.
    s.clockLeftMs = ply % 4 == 0 ? -1 : 29'000 - ply;
    return s;
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(StoreTest, MatchesAndStepsComeBackInOrderAfterAReopen) {
    std::vector<MatchInProgress> expected;
    {
        auto store = open();
        ASSERT_TRUE(store);
        for (int m = 0; m < 3; ++m) {
            MatchInProgress match;
            match.id = store->newMatchId();
            match.start = startOf("Room " + std::to_string(m + 1), "ana", "bo" + std::to_string(m));
            ASSERT_TRUE(store->createMatch(match.id, match.start));
            expected.push_back(match);
        }
        // Steps of the matches interleaved, as the rooms play at once; the
        // writer's batches and single transactions both.
        StepWriter writer(*store, 3);
        // The outer loop runs over plies, so neighbouring steps in the file belong to different
        // matches and loading has to sort them out.
        for (int ply = 0; ply < 7; ++ply)
            for (auto& m : expected) {
                // The second match stops after ply 3, giving lengths of 7, 4 and 7; a loader that
                // assumed equal lengths would fail.
                if (m.id == expected[1].id && ply > 3) continue;
                m.steps.push_back(stepOf(m.id, ply));
                // Odd plies go straight to the store and even ones through the writer. The flush
                // is needed because the store refuses a ply whose predecessor is missing, and that
                // one may still be waiting in the writer.
                if (ply % 2) {
                    writer.flush();  // the ply before it first
                    ASSERT_TRUE(store->appendStep(m.steps.back()));
                } else
                    writer.submit(m.steps.back(), [](bool ok) { EXPECT_TRUE(ok); });
            }
        // Ply 6 is even and still with the writer, so it has to be written out before the store is
        // read and closed.
        writer.flush();
        EXPECT_GT(writer.stats().batches, 1u);
        EXPECT_EQ(store->loadInProgress().size(), expected.size());
    }
    auto store = open();
    ASSERT_TRUE(store);
    const auto loaded = store->loadInProgress();
    // A fatal check, because the loop below indexes expected by the position in loaded.
    ASSERT_EQ(loaded.size(), expected.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i].id, expected[i].id);
        EXPECT_EQ(loaded[i].start, expected[i].start);
        EXPECT_EQ(loaded[i].steps, expected[i].steps) << "match " << loaded[i].id;
    }
}

TEST_F(StoreTest, AFinishedGameLeavesTheMatchesInProgressAndIsListedForBothPlayers) {
    // Declared outside the block because the ids are compared again after the store has been
    // closed and reopened.
    std::int64_t id = 0, other = 0;
    {
        auto store = open();
        ASSERT_TRUE(store);
        id = store->newMatchId();
        other = store->newMatchId();
        ASSERT_TRUE(store->createMatch(id, startOf("Room 1", "Ana", "Bo")));
        ASSERT_TRUE(store->createMatch(other, startOf("Room 2", "Cy", "Di")));
        for (int ply = 0; ply < 5; ++ply) ASSERT_TRUE(store->appendStep(stepOf(id, ply)));
        MatchOutcome end{Colour::Black, "gaveUp", "white gives up",
                         "1. f3-e3W h4-g3A\nwhite gives up", 1'700'000'100'000};
        ASSERT_TRUE(store->finishMatch(id, end));
        EXPECT_FALSE(store->finishMatch(id, end)) << "finished twice";
        // Ply 5 would be the right next one after 0 to 4, so it is the end of the match that
        // causes the refusal.
        EXPECT_FALSE(store->appendStep(stepOf(id, 5))) << "a step after the end";
        // A draw is an outcome without a winner; the empty optional must come back empty and not
        // as one of the colours.
        MatchOutcome draw{std::nullopt, "drawAgreed", "draw agreed", "1. f3-e3W\ndraw agreed",
                          1'700'000'200'000};
        ASSERT_TRUE(store->finishMatch(other, draw));
    }
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->loadInProgress().empty());
    // Names are compared as the zone compares them, without regard to case.
    for (const std::string who : {"ana", "BO"}) {
        // One name is White's and the other Black's, so the game must be found from either side.
        const auto games = store->listFinished(who);
        ASSERT_EQ(games.size(), 1u) << who;
        EXPECT_EQ(games[0].id, id);
        EXPECT_EQ(games[0].start, startOf("Room 1", "Ana", "Bo"));
        EXPECT_EQ(games[0].end.winner, Colour::Black);
        EXPECT_EQ(games[0].end.how, "gaveUp");
        EXPECT_EQ(games[0].end.result, "white gives up");
        EXPECT_EQ(games[0].end.record, "1. f3-e3W h4-g3A\nwhite gives up");
        // The list still gives the number of steps played, although the match is no longer in
        // progress.
        EXPECT_EQ(games[0].steps, 5);
    }
    const auto draws = store->listFinished("di");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FALSE(draws[0].end.winner.has_value());
    EXPECT_TRUE(store->listFinished("nobody").empty());
    // Ids are never given twice, even once their matches have left the table.
    EXPECT_GT(store->newMatchId(), other);
}

// Counts the rows through a separate SQLite connection, because the store's own loading would not
// show leftovers of finished games. It returns -1 on failure, so an unreadable file is not
// mistaken for an empty table.
std::int64_t stepRows(const fs::path& file) {
    sqlite3* db = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM steps", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // Finalizing a null statement does nothing, so this also serves when the prepare has
        // failed.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

TEST_F(StoreTest, TheStepsOfFinishedGamesLeaveTheFileAndThoseOfLiveMatchesStay) {
    // Matches that overlap, their steps interleaved in the file: a, b and c
    // start one after the other; the middle one ends first, then the oldest.
    const MatchOutcome end{Colour::White, "board", "white wins", "...", 1};
    // The model to compare with: each unfinished match and the steps it should have. Being ordered
    // by id, it makes play() go through the matches from oldest to newest.
    std::map<std::int64_t, std::vector<StoredStep>> live;
    auto store = open();
    ASSERT_TRUE(store);
    auto start = [&](const char* room) {
        const auto id = store->newMatchId();
        EXPECT_TRUE(store->createMatch(id, startOf(room, "w", "b")));
        // Creates the empty entry; without it play() would not know about the match.
        live[id];
        return id;
    };
    auto play = [&](int rounds) {
        for (int r = 0; r < rounds; ++r)
            for (auto& [id, steps] : live) {
                // The number of steps so far is the next ply, so a match that starts late still
                // begins at 0.
                steps.push_back(stepOf(id, static_cast<std::int64_t>(steps.size())));
                ASSERT_TRUE(store->appendStep(steps.back()));
            }
    };
    // A fatal assertion leaves only this lambda, not the test. The match then stays in live, and
    // the next check() reports the difference.
    auto finish = [&](std::int64_t id) {
        ASSERT_TRUE(store->finishMatch(id, end));
        live.erase(id);
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // The old store has to go before the new one is opened, as it still holds the folder.
        store.reset();
        store = open();
        ASSERT_TRUE(store);
        const auto loaded = store->loadInProgress();
        ASSERT_EQ(loaded.size(), live.size());
        for (const auto& m : loaded) EXPECT_EQ(m.steps, live[m.id]) << "match " << m.id;
    };
    const auto a = start("Room 1");
    play(3);
    const auto b = start("Room 2");
    play(2);
    const auto c = start("Room 3");
    play(2);
    // At this point a has 7 steps, b 4 and c 2, with b's rows lying between those of the others.
    // Clearing by a simple range of rows would take steps of live matches with them.
    finish(b);
    check("b finished");
    play(2);
    finish(a);
    check("a finished");
    play(3);
    check("c alone");
    // Steps go on after a restart with the match's next ply.
    play(1);
    // By now c has plies 0 to 7 and the store has been reopened, so the refusal has to rest on
    // what the file holds, not on a counter from the earlier run.
    EXPECT_FALSE(store->appendStep(stepOf(c, 0))) << "a ply given twice after a restart";
    finish(c);
    // Closing first brings the log into the file, so that the separate connection counts the final
    // state.
    store.reset();
    EXPECT_EQ(stepRows(file()), 0) << "the steps of finished games pile up";
    store = open();
    EXPECT_TRUE(store->loadInProgress().empty());
    EXPECT_EQ(store->listFinished("w").size(), 3u);
}

TEST_F(StoreTest, ABatchRefusesAFaultyOperationAloneAndWritesTheRest) {
    auto store = open();
    ASSERT_TRUE(store);
    const auto id = store->newMatchId();
    ASSERT_TRUE(store->createMatch(id, startOf("Room 1", "a", "b")));
    // Good and faulty operations alternate, so each fault has a valid neighbour that must not
    // suffer from it.
    const std::vector<StoreOp> ops = {
        stepOf(id, 0),
        stepOf(id + 100, 0),  // no such match
        stepOf(id, 1),
        stepOf(id, 1),  // the same ply again
        stepOf(id, 3),  // a ply missing before it
        FinishMatchOp{id + 100, {}},
        CreateMatchOp{id, startOf("Room 2", "c", "d")},  // an id given twice
        stepOf(id, 2),
    };
    std::vector<bool> ok;
    // The return value concerns the batch as a whole and is true although five operations are
    // refused; the verdict on each one is in ok, in the same order.
    ASSERT_TRUE(store->apply(ops, ok));
    // The last operation is the telling one: the refused ply 3 must not advance the match, so ply
    // 2 is still the next and is accepted.
    EXPECT_EQ(ok, (std::vector<bool>{true, false, true, false, false, false, false, true}));
    const auto loaded = store->loadInProgress();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].steps,
              (std::vector<StoredStep>{stepOf(id, 0), stepOf(id, 1), stepOf(id, 2)}));
}

// The child writes, reports each step once its call has returned, and kills
// itself at once; whatever it reported must be in the file.
void appendThenDie(const fs::path& dir, bool throughWriter, int reportFd) {
    auto opened = ServerStore::open(dir);
    // Each failure has its own exit code, so the parent can tell where the child stopped. _exit is
    // used because the child is a copy of the test process and must not run its exit handlers or
    // destructors.
    if (!opened.store) _exit(3);
    auto& store = *opened.store;
    const auto id = store.newMatchId();
    if (!store.createMatch(id, startOf("Room 1", "a", "b"))) _exit(4);
    // An optional, so that no writer exists at all in the run with one transaction per step.
    std::optional<StepWriter> writer;
    if (throughWriter) writer.emplace(store);
    for (int ply = 0; ply < 20; ++ply) {
        const bool ok =
            throughWriter ? writer->write(stepOf(id, ply)) : store.appendStep(stepOf(id, ply));
        if (!ok) _exit(5);
        // The ply itself is the report, sent only after the write has returned true.
        const char c = static_cast<char>(ply);
        if (::write(reportFd, &c, 1) != 1) _exit(6);
    }
    ::kill(::getpid(), SIGKILL);
    // Reached only if the kill has failed; the parent then sees a normal exit and fails the test.
    _exit(7);
}

TEST_F(StoreTest, AStepIsKeptWhenTheServerIsKilledTheMomentItsWriteReturns) {
    for (const bool throughWriter : {false, true}) {
        SCOPED_TRACE(throughWriter ? "through the writer" : "one transaction per step");
        // Each mode starts from an empty folder, so the single match loaded later is this child's.
        fs::remove_all(dir_);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Does not return: each path through it ends in _exit or the kill, so the child never
            // goes on with the parent's checks.
            appendThenDie(dir_, throughWriter, fds[1]);
        }
        ::close(fds[1]);
        // Holds the last reported ply plus one, so 19 gives 20. The loop ends when no write end of
        // the pipe is open, which is why the parent closes its own copy first.
        int reported = 0;
        char c;
        while (::read(fds[0], &c, 1) == 1) reported = c + 1;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Death by SIGKILL is required; an exit code here would mean a failed step in the child or
        // a clean shutdown, which proves nothing about a crash.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped otherwise: " << status;
        ASSERT_EQ(reported, 20);
        auto store = open();
        ASSERT_TRUE(store);
        const auto loaded = store->loadInProgress();
        ASSERT_EQ(loaded.size(), 1u);
        ASSERT_EQ(loaded[0].steps.size(), 20u);
        EXPECT_EQ(loaded[0].steps.back(), stepOf(loaded[0].id, 19));
    }
}

// A real database with one match, for the damage cases to start from.
std::string validDatabaseBytes(const fs::path& dir) {
    {
        auto opened = ServerStore::open(dir);
        auto id = opened.store->newMatchId();
        opened.store->createMatch(id, startOf("Room 1", "a", "b"));
        // The 200 steps make the file large enough for the damage below to fall inside real
        // content.
        for (int ply = 0; ply < 200; ++ply) opened.store->appendStep(stepOf(id, ply));
    }
    // Closing the last connection checkpoints the log into the file.
    const std::string bytes = readAll(dir / ServerStore::kFileName);
    // The folder is removed so that callers get the bytes alone and lay out the files themselves.
    fs::remove_all(dir);
    return bytes;
}

TEST_F(StoreTest, ADamagedFileIsSetAsideAndTheServerStartsAfresh) {
    const std::string valid = validDatabaseBytes(dir_);
    // Guarantees that the overwritten range, bytes 4104 to 4695, exists; without it the loop below
    // could write past the end.
    ASSERT_GT(valid.size(), 8192u);
    std::string foreign;
    {
        // Another program's database under the name.
        fs::create_directories(dir_);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "other.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Read after the close, when the file is complete. It is a sound SQLite database, so the
        // store has to recognise its own tables or marks and not just the format.
        foreign = readAll(dir_ / "other.db");
        fs::remove_all(dir_);
    }
    std::string pageDamaged = valid;
    // The start of the file stays intact, so looking at the file header alone would not reveal
    // this damage.
    for (std::size_t i = 4096 + 8; i < 4096 + 600; ++i) pageDamaged[i] = '\xA5';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "this is not a database at all, just some words\n"},
        {"random bytes", std::string(8192, '\x7F')},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"a page overwritten", pageDamaged},
        {"another program's database", foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        // The folder is made by hand because the damaged file must lie there before the store is
        // opened.
        fs::create_directories(dir_);
        { std::ofstream(file(), std::ios::binary) << c.bytes; }
        // Has to exist before the open, since the messages checked below are logged during it.
        engine::LogCapture log;
        auto opened = ServerStore::open(dir_);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        EXPECT_EQ(opened.status, ServerStore::OpenStatus::SetAside);
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, "is damaged")) << opened.error;
        // The log must name the new file, so that an operator can find what was set aside.
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, opened.asideAs));
        EXPECT_NE(opened.asideAs.find(".damaged-"), std::string::npos);
        // Compared with the bytes written above: neither the failed open nor the renaming may
        // alter them.
        EXPECT_EQ(readAll(opened.asideAs), c.bytes) << "the damaged file is kept as it was";
        // The fresh database works.
        const auto id = opened.store->newMatchId();
        EXPECT_TRUE(opened.store->createMatch(id, startOf("Room 1", "a", "b")));
        EXPECT_TRUE(opened.store->appendStep(stepOf(id, 0)));
        EXPECT_EQ(opened.store->loadInProgress().size(), 1u);
    }
}

TEST_F(StoreTest, ADatabaseOfANewerServerIsLeftUntouched) {
    const std::string valid = validDatabaseBytes(dir_);
    fs::create_directories(dir_);
    { std::ofstream(file(), std::ios::binary) << valid; }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        // Raises the version number kept in the file by a plain SQLite connection; the tables stay
        // as this server wrote them.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Taken after the version change and the close, so that any later difference comes from the
    // store's attempt to open it.
    const std::string before = readAll(file());
    auto opened = ServerStore::open(dir_);
    EXPECT_EQ(opened.store, nullptr);
    // Refused, not SetAside: the data is sound, and moving it away would hide it from the newer
    // server.
    EXPECT_EQ(opened.status, ServerStore::OpenStatus::Refused);
    EXPECT_NE(opened.error.find("newer"), std::string::npos) << opened.error;
    EXPECT_EQ(readAll(file()), before);
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

// A file the server may read but not write (its owner's mode, a copy kept
// read-only) must stop it at the start: a server that ran on it would accept
// every game and keep none of them.
TEST_F(StoreTest, AFileTheServerCannotWriteIsRefusedAtTheStart) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->createMatch(store->newMatchId(), startOf("Room 1", "Ana", "Bo")));
    }
    // Another user than the file's owner, so that the mode holds for root too.
    fs::permissions(dir_, fs::perms::all);
    // Takes write permission from everybody, the owner included.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The lock file stays readable and writable for all. Otherwise the child could fail on the
    // lock, and the refusal would say nothing about the database.
    fs::permissions(
        dir_ / "quillon-server.lock",
        fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // Root is not bound by file modes, so a child running as root first takes on other ids.
        // The group is changed first, because after setuid the process would no longer have the
        // right to do it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        auto opened = ServerStore::open(dir_);
        // The outcome travels as text because a failed assertion in the child would not be seen by
        // the parent's test run.
        const std::string line = (opened.store ? "opened: " : "refused: ") + opened.error;
        [[maybe_unused]] auto n = ::write(report[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string line;
    char buf[512];
    // Reads until the child's end closes; a message longer than the buffer simply takes more
    // rounds.
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) line.append(buf, n);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(line.rfind("refused: ", 0), 0u) << line;
    EXPECT_NE(line.find("read-only"), std::string::npos) << line;
}

TEST_F(StoreTest, OneServerAtATimeHoldsTheFolder) {
    auto first = open();
    ASSERT_TRUE(first);
    // Calls the store directly, since the fixture's open() would count the expected refusal as a
    // failure.
    auto second = ServerStore::open(dir_);
    EXPECT_EQ(second.store, nullptr);
    EXPECT_NE(second.error.find("in use by another quillon-server"), std::string::npos)
        << second.error;
    // Destroying the store must release the folder within the same process, as the other tests
    // rely on when they reopen.
    first.reset();
    EXPECT_TRUE(open());
}

TEST_F(StoreTest, TokensAreKeptHashedAndRedeemedOnceBeforeTheyExpire) {
    // The store is given the time by its caller, so expiry can be tested by passing other numbers
    // instead of waiting.
    const std::int64_t now = 1'800'000'000'000;
    std::string token, expiring, other;
    {
        auto store = open();
        ASSERT_TRUE(store);
        // A failed issue becomes an empty string, which the length check below catches.
        token = store->issueToken("Ana", "quillonMMOV4", now, 60'000).value_or("");
        expiring = store->issueToken("Bo", "quillonMMOV4", now, 1'000).value_or("");
        other = store->issueToken("Ana", "quillonHostRooms", now, 60'000).value_or("");
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_NE(token, other) << "a token per login";
    }
    // Only the hash is on the disk.
    std::string onDisk = readAll(file());
    // Recent writes can be in the write-ahead log instead of the main file, so both are searched
    // when the log exists.
    if (fs::exists(dir_ / (std::string(ServerStore::kFileName) + "-wal")))
        onDisk += readAll(dir_ / (std::string(ServerStore::kFileName) + "-wal"));
    for (const auto& t : {token, expiring, other}) {
        EXPECT_EQ(onDisk.find(t), std::string::npos) << "a token in the clear";
        const std::string digest = sha256Hex(t);
        std::string raw;
        // Turns each pair of hex digits into one byte, "ff" into 255 for example, because the hash
        // is stored as 32 raw bytes and not as text.
        for (std::size_t i = 0; i < digest.size(); i += 2)
            raw.push_back(static_cast<char>(std::stoi(digest.substr(i, 2), nullptr, 16)));
        EXPECT_NE(onDisk.find(raw), std::string::npos) << "the token's SHA-256";
    }

    auto store = open();  // tokens outlive a restart
    ASSERT_TRUE(store);
    // The rows run in order against one store, and later ones depend on earlier ones. A lifetime
    // of 60,000 still holds at 59,999, while one of 1,000 is over at exactly 1,000. The expired
    // token then fails even with the earlier time, so the first attempt has used it up. The
    // altered forms of the other token must fail without spending it, since the last row redeems
    // it.
    const struct {
        const char* what;
        std::string token;
        std::int64_t at;
        std::optional<TokenOwner> owner;
    } redeems[] = {
        {"valid", token, now + 59'999, TokenOwner{"Ana", "quillonMMOV4"}},
        {"used already", token, now + 1, std::nullopt},
        {"expired", expiring, now + 1'000, std::nullopt},
        {"expired, tried again", expiring, now, std::nullopt},
        {"upper case",
         [&] {
             std::string t = other;
             for (auto& ch : t) ch = static_cast<char>(std::toupper(ch));
             return t;
         }(),
         now, std::nullopt},
        {"cut short", other.substr(0, 63), now, std::nullopt},
        {"empty", "", now, std::nullopt},
        {"never issued", std::string(64, 'a'), now, std::nullopt},
        {"the other login", other, now, TokenOwner{"Ana", "quillonHostRooms"}},
    };
    for (const auto& r : redeems) EXPECT_EQ(store->redeemToken(r.token, r.at), r.owner) << r.what;
    // Two tokens were redeemed and the expired one dropped, so no row may remain.
    EXPECT_EQ(store->tokenCount(), 0);

    // Expired tokens do not pile up: each issue drops them.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->issueToken("Cy", "z", now + i, 10));
    // The five were issued at now to now + 4 with a lifetime of 10, so none has expired yet and
    // there can be at most five.
    EXPECT_LE(store->tokenCount(), 5);
    // At now + 1,000 all five are past their end, the last at now + 14, so this issue removes them
    // and leaves its own token alone.
    ASSERT_TRUE(store->issueToken("Cy", "z", now + 1'000, 10));
    EXPECT_EQ(store->tokenCount(), 1);
}

}  // namespace
