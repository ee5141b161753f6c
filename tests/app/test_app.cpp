#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/master/MasterEndgames.h"
#include "app/App.h"
#include "app/AppOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/record/GameInProgress.h"
#include "scenes/SceneRegistry.h"
#include "startup/DeviceFacts.h"

namespace fs = std::filesystem;

namespace {

// Runs the game binary (after `env` settings, if any, such as "-u DISPLAY");
// returns its exit code and merged output. A run that hangs is killed and
// reads as code -1 rather than stalling the suite.
struct GameRun {
    // The exit status, or -1 when the shell could not be started or did not exit normally, so a
    // test expecting 0, 1 or 2 fails in those cases too.
    int code;
    std::string output;
};
GameRun runGame(const std::string& args, const std::string& env = "") {
    // The shell splits this line, so a caller must quote an argument that is empty or holds
    // spaces, as '' or 'my game.txt'. `env` takes the -u options and NAME=value settings in front
    // of the command, and 2>&1 merges the error messages into the text read here.
    const std::string cmd =
        "env " + env + " timeout -s KILL 120 " + std::string(QUILLON_BINARY) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return {-1, "popen failed"};
    std::string out;
    // Reading goes on until fread returns 0 at the end of the pipe. The output has to be drained
    // before pclose waits for the child, or a child with much to print could block on a full pipe.
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = ::pclose(p);
    // WEXITSTATUS means something just for a normal exit, so a shell ended by a signal is mapped
    // to -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The game started in the background, its merged output read from a pipe.
class RunningGame {
public:
    // Forks with both output streams of the child tied to the pipe. If the pipe cannot be made,
    // pid_ and fd_ stay -1: waitFor then returns false at once and the destructor has nothing to
    // clean up.
    explicit RunningGame(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            // execv wants an array of non-const char pointers with the program name first. The
            // pointers refer to the strings in args, which live on in the child until execv
            // replaces it.
            std::vector<char*> argv{const_cast<char*>(QUILLON_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // The null pointer marks the end of the array for execv.
            argv.push_back(nullptr);
            ::execv(QUILLON_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has just closed its own write end. With that left open the pipe would not
        // report its end when the game exits, and reading to the end would last until the
        // deadline.
        fd_ = fds[0];
    }
    // A test that stops at a failed ASSERT leaves its game running, so it is killed and waited for
    // here, which leaves no zombie behind.
    ~RunningGame() {
        // Once a child has been reaped the system may give its pid to another process, so it must
        // not be signalled again.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

    // Reads until the output holds text; false when the output ends first,
    // or after four minutes, so a hung game fails the test (with its output)
    // before the suite's time runs out. A game of computer characters plays
    // at the pace of real time: a machine busy with the whole suite can take
    // minutes over a few turns.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        while (output_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    // Reads to the end of the output and reaps the game: its wait status.
    int finish() {
        waitFor(std::string(1, '\0'));  // never printed: reads to the end
        int status = -1;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) reaped_ = true;
        return status;
    }

private:
    // Appends one chunk of whatever has arrived, up to 4096 bytes. A message may be split over two
    // chunks, which is why waitFor searches the collected output and not the chunk. False stands
    // for a timeout, an error or the end of the output alike.
    bool readSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (fd_ < 0 || ::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        // At the end of the pipe poll reports it as ready and read returns 0, which is how a
        // finished game is noticed.
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    std::string output_;
};

// Gives a test a folder named after the process and the test, so that suites running side by side
// do not share files. The folder is removed beforehand but not created: a test that puts its own
// files directly in it must call create_directories first.
struct AppRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quillon-app-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Both folders lie under dir, which keeps the runs away from the user's own settings and saved
    // games and lets TearDown remove what they wrote.
    std::string folders() const {
        return "--config-dir " + (dir / "config").string() + " --data-dir " +
               (dir / "data").string();
    }
};

TEST_F(AppRun, HeadlessSandboxRunsTheAskedFramesAndKeepsSettingsInTheGivenFolder) {
    GameRun r = runGame("--headless --frames 5 --scene sandbox " + folders());
    EXPECT_EQ(r.code, 0) << r.output;
    // 5 frames of 1/60 s: 4 fixed steps (0.083 s), the task resumed in frames 2-5.
    EXPECT_NE(r.output.find("sandbox: 5 updates, 4 fixed steps, 4 task frames"), std::string::npos)
        << r.output;
    // A new Settings object reads the file the finished game left, so this checks what reached the
    // disk.
    EXPECT_EQ(engine::Settings(dir / "config" / "settings.json").getInt("sandbox_runs"), 1);
    // The second run uses the same folders and so finds the count of 1 and reports run 2. It also
    // covers the --name=value spelling of the options.
    r = runGame("--headless --frames=2 --scene=sandbox " + folders());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("sandbox: run 2"), std::string::npos) << r.output;
}

TEST_F(AppRun, SandboxRunCounterStopsAtItsLimit) {
    {
        // The counter is put at the largest 32-bit value before the game starts. One more
        // increment would overflow, so the run has to report and store the same 2147483647.
        engine::Settings s(dir / "config" / "settings.json");
        s.setInt("sandbox_runs", INT32_MAX);
        ASSERT_TRUE(s.save());
    }
    GameRun r = runGame("--headless --frames 2 --scene sandbox " + folders());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("sandbox: run 2147483647"), std::string::npos) << r.output;
    EXPECT_EQ(engine::Settings(dir / "config" / "settings.json").getInt("sandbox_runs"), INT32_MAX);
}

struct ExitCase {
    const char* args;
    int code;
    // A piece of text that must occur somewhere in the merged output, not the whole of it.
    const char* output;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.args;
}

class AppExit : public AppRun, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(AppExit, ExitCodesAndMessages) {
    // The folders come first so that a case such as "--scene" really ends the command line and has
    // no value after it.
    const GameRun r = runGame(folders() + " " + GetParam().args);
    EXPECT_EQ(r.code, GetParam().code) << r.output;
    EXPECT_NE(r.output.find(GetParam().output), std::string::npos) << r.output;
}

// The codes tell three outcomes apart: 0 for help, 1 for a run that could not go ahead, such as an
// unknown scene, and 2 for a command line that is refused. Many of the refused cases add --help:
// the bad option must win over it, and if it slipped through, the run would show as code 0 instead
// of 2.
INSTANTIATE_TEST_SUITE_P(
    App, AppExit,
    ::testing::Values(
        ExitCase{"--headless --frames 5 --scene NoSuchScene", 1, "Unknown scene 'NoSuchScene'"},
        ExitCase{"--help", 0, "--frames N"}, ExitCase{"-h", 0, "--config-dir DIR"},
        ExitCase{"--frames 0 --headless", 2, "positive whole number"},
        ExitCase{"--frames 5x --headless", 2, "positive whole number"},
        ExitCase{"--scene", 2, "--scene needs a value"},
        ExitCase{"--scene --headless", 2, "--scene needs a value"},
        // An empty folder would silently mean the user's real one.
        ExitCase{"--config-dir= --help", 2, "--config-dir needs a value"},
        ExitCase{"--data-dir '' --help", 2, "--data-dir needs a value"},
        ExitCase{"--scene= --help", 2, "--scene needs a value"},
        ExitCase{"--bogus", 2, "unknown option '--bogus'"},
        ExitCase{"--headless=yes", 2, "--headless takes no value"},
        ExitCase{"--headless --frames 2 --screenshot shot.jpg", 2,
                 "--screenshot needs a file name ending in .png, not 'shot.jpg'"},
        ExitCase{"--headless --frames 2 --screenshot shot", 2, "ending in .png"},
        ExitCase{"--autoplay Nobody --help", 2,
                 "--autoplay needs a computer character (CareFree(AI), "
                 "Glutton(AI), Traveller(AI), Conqueror(AI), Mixed(AI)), not "
                 "'Nobody'"},
        ExitCase{"--server localhost --help", 2,
                 "--server needs HOST:PORT with a port 1 to 65535, not 'localhost'"},
        ExitCase{"--server host:70000 --help", 2, "not 'host:70000'"},
        ExitCase{"--host-room guest --help", 2, "--host-room is host or client, not 'guest'"},
        ExitCase{"--max-turns 0 --help", 2, "1 or more, not '0'"},
        ExitCase{"--max-turns 12x --help", 2, "not '12x'"},
        // A step with nothing to replay would otherwise start the game as if
        // the option were not there; 0 is the step taken when none is given.
        ExitCase{"--headless --frames 2 --replay-step 3", 2, "--replay-step needs --replay FILE"},
        ExitCase{"--replay-step=0 --help", 2, "--replay-step needs --replay FILE"}));

// A windowed run that cannot show its window stops at once and says how to
// run without one, instead of running unseen on SDL's invisible driver.
TEST_F(AppRun, WindowedRunWithoutADisplayStopsAndSuggestsHeadless) {
    // Three ways to have no window: no display named, a display that does not answer, and a video
    // driver that does not exist. The -u options clear what the tester's own desktop has set, so
    // the result is the same on a desktop and on a build server.
    const char* envs[] = {
        "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
        "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999",  // a display nobody serves
        "SDL_VIDEODRIVER=nosuchdriver",
    };
    for (const char* env : envs) {
        const GameRun r = runGame("--frames 3 --scene sandbox " + folders(), env);
        EXPECT_EQ(r.code, 1) << env << "\n" << r.output;
        EXPECT_NE(r.output.find("No display could be opened"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
        // The "Display: " text must be missing, since no window may be reported after the failure.
        EXPECT_EQ(r.output.find("Display: "), std::string::npos) << r.output;
    }
}

// A screenshot that did not reach the disk is a failed run, whatever the
// reason; only a written file says "saved".
// A headless run without --frames ends on SIGTERM or SIGINT like a closed
// window: status 0 and the scene torn down (the probe's closing line).
TEST_F(AppRun, HeadlessRunEndsCleanlyOnTermAndInt) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // A new game is started for each signal, and the signal is sent after the scene has
        // printed its first line, so that it meets a running scene and not a program still
        // starting up.
        RunningGame game({"--headless", "--scene", "sandbox", "--config-dir",
                          (dir / "config").string(), "--data-dir", (dir / "data").string()});
        ASSERT_TRUE(game.waitFor("sandbox: run")) << game.output();
        ASSERT_EQ(::kill(game.pid(), signal), 0);
        const int status = game.finish();
        // A signal left to its default action would end the process as "signalled". A normal exit
        // shows that the game caught it and shut down by itself.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << "\n"
                                       << game.output();
        EXPECT_EQ(WEXITSTATUS(status), 0) << game.output();
        EXPECT_NE(game.output().find(" updates, "), std::string::npos) << game.output();
    }
}

// A local game between two characters, killed outright between two turns,
// starts again where the last save left it.
TEST_F(AppRun, AGameKilledBetweenTwoTurnsContinuesFromItsLastSave) {
    {
        // Sets up a game between two computer characters, so it plays on without input. playerMain
        // 2 makes the second colour begin, which is checked in the saved record below.
        engine::Settings s(dir / "config" / "settings.json");
        s.setString("nameJWhite", "Glutton(AI)");
        s.setString("nameJBlack", "CareFree(AI)");
        s.setString("miniName", "MICROCOSMOS");
        s.setInt("playerMain", 2);
        s.setInt("isOnline", 0);
        ASSERT_TRUE(s.save());
    }
    const std::vector<std::string> folders = {"--config-dir", (dir / "config").string(),
                                              "--data-dir", (dir / "data").string()};
    // Takes the list by value and appends the folders to that copy, so both runs are sure to use
    // the same ones.
    auto args = [&](std::vector<std::string> a) {
        a.insert(a.end(), folders.begin(), folders.end());
        return a;
    };
    const fs::path save = dir / "data" / "game-in-progress.txt";
    {
        RunningGame game(args({"--headless", "--scene", "MICROCOSMOS"}));
        // The game goes on playing while this waits, so it may have saved a later turn by the time
        // it is killed. That is why the record is asked for at least 4 turns and not exactly 4.
        ASSERT_TRUE(game.waitFor("game in progress: saved after turn 4")) << game.output();
        // SIGKILL cannot be caught, so the game has no chance to save on its way out: the file
        // holds what the saves during play left.
        ASSERT_EQ(::kill(game.pid(), SIGKILL), 0);
        const int status = game.finish();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    std::ifstream in(save, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A save cut off halfway would fail to parse here, and the message then shows the text that
    // was found.
    const Parsed<GameInProgress> saved = parseGameInProgress(text.str());
    ASSERT_TRUE(saved) << saved.error().text() << "\n" << text.str();
    const GameRecord& record = saved.value().game.game;
    ASSERT_GE(record.turns.size(), 4u);
    EXPECT_EQ(record.firstPlayer, 2);
    EXPECT_EQ(saved.value().game.whiteName, "Glutton(AI)");
    // The position the save stands for, replayed apart from the game.
    std::string expected;
    // The record is written out as moves and those are played again from the start. The callback
    // rebuilds the string each time it is called, so the board of the last step is what remains.
    const std::string moves = writeMoveText(record);
    ASSERT_TRUE(parseMoveText(moves, {record.firstPlayer, record.velaMaster},
                              [&](const Board& b, const Step&, std::size_t, std::size_t) {
                                  expected.clear();
                                  for (int r = 0; r < Board::rowsCount; ++r) {
                                      if (r) expected += '/';
                                      for (int c = 0; c < Board::colsCount; ++c) {
                                          // The mask drops the other bits of the cell before it is
                                          // compared: 1 becomes 'w', 2 becomes 'b' and anything
                                          // else '.'. Rows are parted by '/', as in the line the
                                          // game prints.
                                          const uint32_t p = b.getPawnAt(c, r) & Board::MASK_PAWN;
                                          expected += p == 1 ? 'w' : p == 2 ? 'b' : '.';
                                      }
                                  }
                              }));
    // The number of saved turns is the index just after the last one, so this is the side whose
    // turn comes next.
    const std::string toMove = colourName(record.playerOfTurn(record.turns.size()));

    RunningGame again(args({"--headless", "--continue"}));
    ASSERT_TRUE(again.waitFor("game in progress: resumed, ")) << again.output();
    ASSERT_TRUE(again.waitFor("\n")) << again.output();
    const std::string& out = again.output();
    const std::size_t at = out.find("game in progress: resumed, ");
    // Cuts out the one line from the marker up to its line end, so it can be compared as a whole.
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(line, "game in progress: resumed, " + toMove + " to move; board " + expected);
    // And it plays on into the same game.
    const std::string next =
        "game in progress: saved after turn " + std::to_string(record.turns.size() + 1);
    // With 4 turns saved, the next save must be reported as turn 5; a game started afresh would
    // count from the beginning. The game is still running after this and the destructor ends it.
    ASSERT_TRUE(again.waitFor(next)) << again.output();
}

// A run that ends while the master's endgame tables are still being built
// (they take about a second of a core) stops the build instead of waiting
// for it at exit; nothing of them is written, the next run builds them.
TEST_F(AppRun, ARunThatEndsWhileTheEndgameTablesAreBuiltStopsTheBuild) {
    {
        engine::Settings s(dir / "config" / "settings.json");
        s.setString("nameJWhite", "Glutton(AI)");
        s.setString("nameJBlack", "Master(AI)");
        s.setString("miniName", "SIMPLEWOOD");
        s.setInt("playerMain", 2);
        s.setInt("isOnline", 0);
        ASSERT_TRUE(s.save());
    }
    const GameRun r =
        runGame("--headless --frames 1 --scene SIMPLEWOOD " + folders(), "QUILLON_ENDGAME_PAWNS=4");
    EXPECT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Master(AI) wakes for black"), std::string::npos) << r.output;
    // The build takes about a second of a core; a run of one frame ends long
    // before on any machine seen, but a scheduler may still hand the builder
    // that second first. Then the stop was not tried: say so rather than fail.
    const std::size_t built = r.output.find("4 pawns built");
    const std::size_t ended = r.output.find("Run over after ");
    ASSERT_NE(ended, std::string::npos) << r.output;
    if (built != std::string::npos && built < ended)
        GTEST_SKIP() << "the tables were built before the run ended; the stop was not tried";
    EXPECT_EQ(built, std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "data" / MasterEndgames::kFileName));
}

TEST_F(AppRun, VersionIsTheProjectVersion) {
    const GameRun r = runGame("--version");
    EXPECT_EQ(r.code, 0);
    // The whole output is compared, so any extra line, such as a log message, would fail the test.
    EXPECT_EQ(r.output, std::string("quillon ") + QUILLON_PROJECT_VERSION + "\n");
    EXPECT_STREQ(gameVersion(), QUILLON_PROJECT_VERSION);
}

TEST_F(AppRun, UnknownSceneIsNamedWithEverySceneThereIs) {
    const GameRun r = runGame("--headless --frames 2 --scene nosuch " + folders());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("Unknown scene 'nosuch'"), std::string::npos) << r.output;
    engine::Engine engine;
    registerScenes(engine.scenes());
    // The loop below would pass without checking anything if no scene were registered. The names
    // come from registerScenes itself, so a new scene is covered without a change here.
    ASSERT_FALSE(engine.scenes().registeredScenes().empty());
    for (const std::string& name : engine.scenes().registeredScenes())
        EXPECT_NE(r.output.find(name), std::string::npos) << name << " is not listed:\n"
                                                          << r.output;
}

TEST_F(AppRun, ScreenshotThatCannotBeWrittenFailsTheRun) {
    fs::create_directories(dir / "folder.png");
    fs::create_directories(dir / "read-only");
    // Opening /dev/full works but writing to it fails for lack of space, so this case tests the
    // check on the write and not the one on opening.
    fs::create_symlink("/dev/full", dir / "full.png");
    // Read and execute without write: the folder can be entered, but no file can be created in it.
    fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string path;
        bool rootCanWrite;  // permission bits do not stop root
    } cases[] = {
        {(dir / "missing" / "shot.png").string(), false},
        {(dir / "folder.png").string(), false},
        {(dir / "read-only" / "shot.png").string(), true},
        {"/sys/quillon-shot.png", false},      // no one may create files there
        {(dir / "full.png").string(), false},  // every write fails: disk full
    };
    for (const Case& c : cases) {
        // Root can write to the read-only folder, so that case would succeed and has to be left
        // out.
        if (c.rootCanWrite && ::geteuid() == 0) continue;
        const GameRun r = runGame("--headless --frames 2 --scene sandbox --screenshot=" + c.path +
                                  " " + folders());
        EXPECT_EQ(r.code, 1) << c.path << "\n" << r.output;
        EXPECT_NE(r.output.find("Cannot save the screenshot " + c.path), std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("Screenshot saved"), std::string::npos) << r.output;
    }
    EXPECT_TRUE(fs::is_empty(dir / "read-only")) << "no half-written picture is left behind";
    // The write permission is given back so that TearDown can empty and remove the folder even if
    // a file was left in it.
    fs::permissions(dir / "read-only", fs::perms::owner_all);
}

TEST_F(AppRun, ScreenshotIsAPngOfTheLastFrame) {
    fs::create_directories(dir);
    // The upper-case ending shows that the check for .png ignores case.
    const fs::path shot = dir / "shot.PNG";
    const GameRun r = runGame("--headless --frames 2 --scene gallery --screenshot " +
                              shot.string() + " " + folders());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Screenshot saved to " + shot.string()), std::string::npos) << r.output;
    std::ifstream in(shot, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    // These are the 8 bytes every PNG file starts with. They contain line-end characters, so the
    // file is opened in binary mode.
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    EXPECT_GT(fs::file_size(shot), 1000u) << "a whole frame, not a stub";
}

TEST(AppOptions, ParsesEveryOption) {
    // Mixes the two spellings, "--config-dir=/c" and "--data-dir /d", since both have to fill the
    // same fields.
    const ParsedOptions p = parseOptions({"--headless", "--frames", "12", "--scene", "Menu",
                                          "--config-dir=/c", "--data-dir", "/d", "--assets", "/a"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 12u);
    EXPECT_EQ(p.options.scene, "Menu");
    EXPECT_EQ(p.options.configDir, "/c");
    EXPECT_EQ(p.options.dataDir, "/d");
    EXPECT_EQ(p.options.assets, "/a");
    EXPECT_FALSE(p.options.help);
    EXPECT_EQ(p.options.autoplay, "");
    EXPECT_EQ(p.options.serverHost, "") << "the stored game server unless asked";
}

TEST(AppOptions, AutoplayTakesACharacterAndServerAnAddress) {
    const ParsedOptions p = parseOptions({"--autoplay", "traveller", "--server=10.0.0.7:9000"});
    ASSERT_EQ(p.error, "");
    // A short lower-case name is accepted and stored as the full character name.
    EXPECT_EQ(p.options.autoplay, "Traveller(AI)");
    EXPECT_EQ(p.options.serverHost, "10.0.0.7");
    EXPECT_EQ(p.options.serverPort, 9000);
    EXPECT_EQ(p.options.hostRoom, "");
    // 0 can stand for "not given" because the command line refuses --max-turns 0.
    EXPECT_EQ(p.options.maxTurns, 0) << "the driver's own limit unless asked";

    const ParsedOptions q =
        parseOptions({"--autoplay", "mixed", "--host-room", "client", "--max-turns=80"});
    ASSERT_EQ(q.error, "");
    EXPECT_EQ(q.options.hostRoom, "client");
    EXPECT_EQ(q.options.maxTurns, 80);
}

}  // namespace

namespace {

constexpr const char* kReplayGame =
    "Quillon game 1\n"
    "White: \"Ravo\"\n"
    "Black: \"Glutton(AI)\"\n"
    "Theme: \"SWEETCANDY\"\n"
    "Date: 2024-05-01T12:34:56Z\n"
    "First: white\n"
    "Vela: none\n"
    "Result: black gives up\n"
    "\n"
    "1. f3-e3W h4-g3A-f3W-f2A\n"
    "2. e3-f3W\n"
    "black gives up\n";

// With the error code, a folder that does not exist gives an empty list instead of an exception,
// so "nothing was imported" can be checked even when the folder was never made.
std::vector<fs::path> savedGames(const fs::path& data) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / "games", ec)) out.push_back(e.path());
    return out;
}

}  // namespace

TEST_F(AppRun, ReplayImportsTheGameOnceAndRendersTheViewer) {
    fs::create_directories(dir);
    const fs::path file = dir / "my game.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the game opens it.
    std::ofstream(file) << kReplayGame;
    const fs::path shot = dir / "viewer.png";
    // The path is quoted because its name has a space in it.
    GameRun r = runGame("--headless --frames 5 --replay '" + file.string() +
                        "' --replay-step 3 --screenshot " + shot.string() + " " + folders());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("game viewer: game-00000001.txt, 5 steps, theme SWEETCANDY"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("game viewer: step 3 of 5"), std::string::npos) << r.output;
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    const std::vector<fs::path> saved = savedGames(dir / "data");
    ASSERT_EQ(saved.size(), 1u);
    std::ifstream in(saved[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, kReplayGame);

    // The same game again is not saved twice; a step past the end shows the end.
    r = runGame("--headless --frames 2 --replay '" + file.string() + "' --replay-step 99 " +
                folders());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("is already saved as"), std::string::npos) << r.output;
    // Step 99 is brought back to 5, the last step of the game.
    EXPECT_NE(r.output.find("game viewer: step 5 of 5"), std::string::npos) << r.output;
    EXPECT_EQ(savedGames(dir / "data").size(), 1u);
}

TEST_F(AppRun, ReplayOfAMissingOrDamagedFileSaysWhyAndImportsNothing) {
    fs::create_directories(dir);
    std::string damaged = kReplayGame;
    damaged.replace(damaged.find("e3-f3W"), 6, "e3-e2W");  // not a capture
    const fs::path bad = dir / "bad.txt";
    std::ofstream(bad) << damaged;
    const fs::path later = dir / "later.txt";
    std::ofstream(later) << "Quillon game 3\n";
    // A pipe nobody writes to would hold the start for ever.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        fs::path file;
        const char* why;
    };
    for (const Case& c :
         {Case{dir / "nowhere.txt", "No such file or directory"},
          Case{bad, "line 11, column 4: the step e3-e2 is not allowed"},
          Case{later, "a game file of a later format"}, Case{dir, "a folder"},
          Case{pipe, "not a regular file"}, Case{"/dev/zero", "not a regular file"}}) {
        const GameRun r =
            runGame("--headless --frames 2 --replay " + c.file.string() + " " + folders());
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find("cannot replay " + c.file.string() + ": " + c.why),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("game viewer:"), std::string::npos) << r.output;
    }
    EXPECT_TRUE(savedGames(dir / "data").empty());
}

TEST(AppOptions, ReplayTakesAFileAndAStepAndNoScene) {
    ParsedOptions p = parseOptions({"--replay", "a.txt", "--replay-step", "12"});
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.replay, "a.txt");
    EXPECT_EQ(p.options.replayStep, 12u);
    // A replay opens the viewer, so asking for a scene as well is a contradiction and is refused
    // instead of one quietly winning.
    EXPECT_NE(parseOptions({"--replay", "a.txt", "--scene", "Menu"}).error.find("cannot go with"),
              std::string::npos);
    EXPECT_NE(parseOptions({"--replay-step", "x"}).error.find("not 'x'"), std::string::npos);
    EXPECT_NE(parseOptions({"--replay"}).error.find("needs a value FILE"), std::string::npos);
}

namespace {

// The 5-pawn endgame tables take about 93 MiB while they are built: a device
// of little memory keeps to the 4-pawn ones, with a log line saying why; one
// that does not tell its memory is not taken for a small one.
TEST(EndgameTablesOnTheDevice, SmallMemoryKeepsToTheFourPawnTables) {
    struct Case {
        int memoryMB, pawns;
    };
    for (const Case c : {Case{512, 4}, Case{1023, 4}, Case{1024, 5}, Case{16384, 5}, Case{0, 5}}) {
        SCOPED_TRACE(c.memoryMB);
        DeviceFacts::setSource([&] {
            engine::DeviceInfo d;
            d.systemMemoryMB = c.memoryMB;
            return d;
        });
        engine::LogCapture log;
        chooseEndgameTables();
        EXPECT_EQ(MasterEndgames::sharedLimit(), c.pawns);
        EXPECT_EQ(log.contains(engine::LogLevel::Info, "not built on this device"), c.pawns == 4);
    }
    DeviceFacts::setSource({});
    MasterEndgames::setSharedLimit(MasterEndgames::kBasePawns);
}

}  // namespace
