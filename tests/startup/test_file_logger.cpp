/*
 * Exercises the file logger and the start watchdog, mostly through frames run by hand, with a
 * loopback server standing in for the report service. The tests work on one log file in the
 * fixture's data folder: they plant its content or let log() write it, run the frames in which a
 * logger starts and handles what it finds, then compare the file, the server's requests and the
 * engine's captured log. Because one logger lives at a time and outlasts scenes, tests that need a
 * fresh one clear the world or destroy the old one first. The watchdog tests check when its single
 * serious entry reaches that same file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "startup/FileLogger.h"
#include "startup/ServiceAddress.h"
#include "startup/TimeToLive.h"
#include "tests/startup/DiagFixture.h"
#include "tests/startup/LoopbackHttp.h"
#include "tests/startup/testLogger.h"

namespace {

// Serves both as the server's route and as the logger's reportExtension, so the two cannot drift
// apart.
constexpr const char* kLogPath = "/Statistiques/Log";

using FileLoggerTest = DiagFixture;

TEST_F(FileLoggerTest, EntriesAreAppendedOneLinePerCallToTheSingleLogger) {
    ASSERT_FALSE(std::filesystem::exists(dataDir)) << "the folder is made by the first entry";
    FileLogger& logger = FileLogger::getInstance();
    EXPECT_EQ(&FileLogger::getInstance(), &logger);
    EXPECT_EQ(logger.name(), "Logger");
    frame();  // the logger starts: no previous log
    EXPECT_TRUE(logger.isDone());
    logger.log(7, "before");
    // The component writes when it starts, which takes the next frame. The file then holds 1 + 11
    // lines, and the exact comparison below also shows that starting without a previous log adds
    // no line.
    engine::GameObject::create("Tester").addComponent<testLogger>();
    frame();
    std::string expected = "7 : before\n";
    for (int level = 10; level >= 0; --level)
        expected += std::to_string(level) + " : testLogger OK\n";
    EXPECT_EQ(logText(), expected);
    EXPECT_EQ(&FileLogger::getInstance(), &logger) << "one logger, however many writers";
}

TEST_F(FileLoggerTest, AnEntryIsAlwaysOneLineSoNoMessageForgesASeriousOne) {
    FileLogger& logger = FileLogger::getInstance();
    // The line break is stored as a backslash and an n, so the "0" stays in the middle of a
    // level-5 line. A raw break would put it at a line's beginning, where it counts as a serious
    // entry and asks for an upload.
    logger.log(5, "reply was\n0 : forged");
    logger.log(4, "carriage\r0 : forged");
    EXPECT_EQ(logText(), "5 : reply was\\n0 : forged\n4 : carriage\\r0 : forged\n");
    EXPECT_FALSE(FileLogger::holdsSeriousEntry(logText()));

    // An entry is serious when a line begins with level 0. "10 : x" begins with 1, "1 : 0" has its
    // zero in the message and "-0" begins with a sign, so none of them count. A bare "0" at the
    // end of the text does count, even without a separator or line end.
    const std::pair<const char*, bool> cases[] = {
        {"0 : x\n", true}, {"3 : a\n0 : b\n", true}, {"10 : x\n", false}, {"1 : 0\n", false},
        {"", false},       {"2 : a\n0", true},       {"-0 : x\n", false}, {"9 : a\r\n0 : b", true},
    };
    for (const auto& [text, serious] : cases)
        EXPECT_EQ(FileLogger::holdsSeriousEntry(text), serious) << text;
}

// A run that ended in the middle of an entry (power cut, full disk) leaves
// a line without its end; the next entry must still begin a line of its own,
// or a serious one would not read as serious and the file would be deleted
// unsent at the next start.
TEST_F(FileLoggerTest, AnEntryAfterAnUnfinishedLineBeginsALineOfItsOwn) {
    writeLog("3 : cut sho");
    FileLogger& logger = FileLogger::getInstance();
    // The missing line end is supplied once, before this entry. The next entry finds a complete
    // line and must not leave a blank one in front of itself.
    logger.log(0, "low memory");
    logger.log(2, "next");
    EXPECT_EQ(logText(), "3 : cut sho\n0 : low memory\n2 : next\n");
    EXPECT_TRUE(FileLogger::holdsSeriousEntry(logText()));
}

TEST_F(FileLoggerTest, TheFileStaysBoundedAndKeepsTheNewestEntries) {
    FileLogger& logger = FileLogger::getInstance();
    // An entry takes 1007 to 1009 bytes, so 600 of them come to about 605,000. That is more than
    // twice the bound of 262,144, so the file has to be cut more than once, and the mark of a
    // dropped serious entry must survive later cuts too.
    const std::string filler(1000, 'x');
    for (const bool seriousFirst : {false, true}) {
        SCOPED_TRACE(seriousFirst ? "a serious entry among the dropped" : "nothing serious");
        // The logger stays the same in both rounds while its file is removed under it, so the next
        // entry has to create the file again.
        std::filesystem::remove(logPath());
        if (seriousFirst) logger.log(0, "Memory too small");
        std::uintmax_t largest = 0;
        for (int i = 0; i < 600; ++i) {
            logger.log(3, std::to_string(i) + " " + filler);
            // Measured after every entry, because a later cut would hide a moment when the file
            // had grown past the bound.
            largest = std::max(largest, std::filesystem::file_size(logPath()));
        }
        EXPECT_LE(largest, FileLogger::MAX_FILE_BYTES);
        const std::string text = logText();
        EXPECT_TRUE(text.ends_with("3 : 599 " + filler + "\n"));
        EXPECT_EQ(text.find("3 : 0 "), std::string::npos) << "the oldest went";
        EXPECT_NE(text.find(" : log cut: "), std::string::npos);
        EXPECT_EQ(FileLogger::holdsSeriousEntry(text), seriousFirst)
            << "the cut keeps the upload that a dropped serious entry asked for";
    }

    // One message is cut too, never in the middle of a character.
    std::filesystem::remove(logPath());
    // The single leading byte makes every whole-character length odd: 1 + 2n. A cut at an even
    // byte count would therefore split an é.
    std::string accents = "a";
    while (accents.size() < 3 * FileLogger::MAX_MESSAGE_BYTES) accents += "\xC3\xA9";  // é
    logger.log(2, accents);
    const std::string line = logText();
    ASSERT_TRUE(line.ends_with(" [cut]\n"));
    // Strips the 4 bytes of "2 : " in front and the 7 bytes of " [cut]" with its line end behind,
    // leaving the kept part of the message.
    const std::string kept = line.substr(4, line.size() - 4 - 7);
    EXPECT_LE(kept.size(), FileLogger::MAX_MESSAGE_BYTES);
    EXPECT_EQ(kept.size() % 2, 1u) << "'a' and whole two-byte characters";
    // 0xA9 is the second byte of é in UTF-8, so the last character is whole.
    EXPECT_EQ(static_cast<unsigned char>(kept.back()), 0xA9);
}

// The previous run's log, handled when the logger starts.
class PreviousLogTest : public DiagFixture {
protected:
    // Adds the component directly instead of calling getInstance(), so that the fields are set
    // before the frame in which the logger starts and reads them. No other logger may be alive, or
    // this one would go as a duplicate. The default time-out stays below the 20 s that
    // framesUntilReplied() waits.
    FileLogger& startLogger(const std::string& base, float timeOut = 15) {
        FileLogger& logger = engine::GameObject::create("Logger").addComponent<FileLogger>();
        logger.baseURL = base;
        logger.reportExtension = kLogPath;
        logger.timeOut = timeOut;
        return logger;
    }
};

TEST_F(PreviousLogTest, OnlyASeriousEntryIsSentAndOnlyASuccessDeletesIt) {
    // "sent" means that the server saw exactly one request, "kept" that the file is still there
    // afterwards. With both false the log was deleted without an upload, as happens when it holds
    // nothing serious.
    struct Case {
        const char* name;
        std::string file;
        LoopbackHttp::Reply reply;
        bool sent, kept;
    };
    // Anything but a success keeps the file. The redirect counts as a failure as well, and no
    // second request follows it.
    const Case cases[] = {
        {"levels 1 to 10", "1 : a\n5 : b\n10 : c\n", {200, "ok"}, false, false},
        {"a level-10 entry only", "10 : begins with a one\n", {200, "ok"}, false, false},
        {"a serious entry, accepted", "4 : a\n0 : Memory too small\n", {200, "ok"}, true, false},
        {"a serious entry, refused", "0 : low memory\n", {500, "broken"}, true, true},
        {"a serious entry, redirected", "0 : low memory\n", {302, ""}, true, true},
        {"a serious entry, no answer", "0 : low memory\n", {200, "", true}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logger of the previous case would make the new one a duplicate. The captured log is
        // emptied too, or an earlier "kept" warning would satisfy a later case.
        engine.world().clear();
        log.clear();
        writeLog(c.file);
        LoopbackHttp server({{kLogPath, c.reply}});
        // The short time-out ends the unanswered case long before the wait for replies gives up.
        FileLogger& logger = startLogger(server.base(), 0.5f);
        EXPECT_FALSE(logger.isDone());
        ASSERT_TRUE(framesUntilReplied([&] { return logger.isDone(); }));
        const auto requests = server.requests();
        // Asserted rather than expected, because requests[0] is read below.
        ASSERT_EQ(requests.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(logExists(), c.kept);
        if (c.kept) {
            // The failure is reported in the engine's log only; the file stays byte for byte as it
            // was, ready to be sent again.
            EXPECT_EQ(logText(), c.file);
            EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "kept for the next start"));
        }
        if (!c.sent) continue;
        const std::string& body = requests[0].body;
        EXPECT_EQ(requests[0].path, kLogPath);
        EXPECT_EQ(fieldNames(body), (std::vector<std::string>{"deviceUniqueIdentifier", "gameName",
                                                              "gameVersion", "content"}));
        EXPECT_EQ(fieldValue(body, "deviceUniqueIdentifier"), device.deviceUniqueIdentifier);
        EXPECT_EQ(fieldValue(body, "gameName"), "Quillon");
        EXPECT_FALSE(fieldValue(body, "gameVersion").empty());
        EXPECT_EQ(fieldValue(body, "content"), c.file);
    }
}

TEST_F(PreviousLogTest, AKeptLogIsSentAgainWithTheNextRunsEntries) {
    writeLog("0 : low memory\n");
    {
        LoopbackHttp refusing({{kLogPath, {503, "busy"}}});
        FileLogger& first = startLogger(refusing.base());
        ASSERT_TRUE(framesUntilReplied([&] { return first.isDone(); }));
        // Appended after the refused upload, so the file now holds a line from each run.
        first.log(0, "Memory too small");
    }
    // Stands for the end of the first run: the logger goes, its file stays.
    engine.world().clear();
    LoopbackHttp server({{kLogPath, {200, "thanks"}}});
    FileLogger& next = startLogger(server.base());
    ASSERT_TRUE(framesUntilReplied([&] { return next.isDone(); }));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(fieldValue(server.requests()[0].body, "content"),
              "0 : low memory\n0 : Memory too small\n");
    EXPECT_FALSE(logExists());
}

TEST_F(PreviousLogTest, EntriesWrittenDuringTheUploadOutliveItsSuccess) {
    writeLog("0 : Memory too small\n");
    LoopbackHttp server({{kLogPath, {200, "thanks"}}});
    FileLogger& logger = startLogger(server.base());
    frame();  // starts: the upload is on its way
    ASSERT_FALSE(logger.isDone());
    // The content to send was taken when the logger started, so this line is not part of the
    // request. Deleting the whole file on success would lose it; only what was sent may go.
    logger.log(6, "written meanwhile");
    ASSERT_TRUE(framesUntilReplied([&] { return logger.isDone(); }));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(fieldValue(server.requests()[0].body, "content"), "0 : Memory too small\n");
    EXPECT_EQ(logText(), "6 : written meanwhile\n");
}

TEST_F(PreviousLogTest, WithoutTheServiceASeriousLogStaysAndTheTaskIsDone) {
    writeLog("0 : low memory\n");
    FileLogger& logger = startLogger("");
    frame();
    EXPECT_TRUE(logger.isDone());
    EXPECT_TRUE(logExists());
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "bug-report service is not set"));
    // Being done must not hide a request that is still queued.
    EXPECT_EQ(engine::HttpClient::shared().pending(), 0u);
}

TEST_F(PreviousLogTest, TheStoredHostNamesTheService) {
    // The stored value has to be a bare host name, to which the logger adds the scheme and port. A
    // path or query, a user part or a port of its own leaves baseURL empty and logs an error.
    const std::pair<const char*, const char*> cases[] = {
        {"stats.example.org", "https://stats.example.org:8443"},
        {"evil.example/x?y=", ""},
        {"user@host", ""},
        {"host:1", ""},
    };
    for (const auto& [host, base] : cases) {
        SCOPED_TRACE(host);
        engine.world().clear();
        log.clear();
        settings().setString(ServiceAddress::BUG_REPORT_HOST_KEY, host);
        // The empty base is what lets the stored host fill baseURL in the next frame. No log file
        // is planted, so there is nothing to send to the resulting address.
        FileLogger& logger = startLogger("");
        frame();
        EXPECT_EQ(logger.baseURL, base);
        EXPECT_EQ(log.contains(engine::LogLevel::Error, "not a host name"), *base == '\0');
    }
}

TEST_F(PreviousLogTest, NoLogFileMeansDoneAtOnce) {
    FileLogger& logger = startLogger("");
    EXPECT_FALSE(logger.isDone()) << "not before it has looked";
    frame();
    EXPECT_TRUE(logger.isDone());
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Persistent data path : " + dataDir.string()));
}

// What stands under the log's name is no log: a FIFO (reading or writing it
// would wait for ever), a link to a device that never ends, a folder, a file
// past the log's own bound. Whether the logger meets it when it starts or
// when it writes an entry, it is moved aside as it is, never read whole, and
// a new log begins with a line that says so.
TEST_F(PreviousLogTest, AnythingButALogIsSetAsideAndANewLogBegins) {
    // make() puts the wrong thing at the log's path. "why" is looked for both in the engine's
    // warning and in the first line of the new log, and keptAs is the type the set-aside item must
    // still have.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
        std::filesystem::file_type keptAs;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file (a FIFO)", std::filesystem::file_type::fifo},
        {"a link to /dev/zero",
         [](const std::filesystem::path& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "is not a regular file (a character device)", std::filesystem::file_type::symlink},
        {"a folder",
         [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "x"); },
         "is not a regular file (a folder)", std::filesystem::file_type::directory},
        {"a file past the bound",
         [](const std::filesystem::path& p) {
             // Five bytes past the bound: the 4 of "0 : " and the line end come on top of
             // MAX_FILE_BYTES. The expected message spells the bound out as a number, so it has to
             // follow any change of that constant.
             std::ofstream(p, std::ios::binary)
                 << "0 : " << std::string(FileLogger::MAX_FILE_BYTES, 'x') << "\n";
         },
         "is larger than 262144 bytes", std::filesystem::file_type::regular},
    };
    for (const bool atStart : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (atStart ? ", at the start" : ", at an entry"));
            // Starting from an empty folder lets the count of set-aside copies below be exactly
            // one for each round.
            std::filesystem::remove_all(dataDir);
            std::filesystem::create_directories(dataDir);
            log.clear();
            c.make(logPath());
            if (atStart) {
                FileLogger& logger = startLogger("");
                ASSERT_TRUE(framesUntilReplied([&] { return logger.isDone(); }));
                // The object is gone after the following frame. Left alive, it would turn the next
                // round's logger into a duplicate.
                logger.destroy();
                frame();
            } else {
                // No frame runs in this branch, so the logger does not start here and it is the
                // entry itself that meets the obstacle.
                FileLogger::getInstance().log(2, "after");
            }
            EXPECT_TRUE(log.contains(
                engine::LogLevel::Warning,
                "the log file " + logPath().string() + " " + c.why + "; it is set aside as"));
            std::vector<std::filesystem::path> aside;
            for (const auto& e : std::filesystem::directory_iterator(dataDir))
                if (e.path().filename().string().starts_with("log.txt.damaged-"))
                    aside.push_back(e.path());
            ASSERT_EQ(aside.size(), 1u);
            // symlink_status() does not follow links, so the link to /dev/zero reports as a link
            // and not as the character device behind it.
            EXPECT_EQ(std::filesystem::symlink_status(aside[0]).type(), c.keptAs);
            // Must hold before logText() opens the path: reading a FIFO that is still there would
            // block the test.
            ASSERT_TRUE(
                std::filesystem::is_regular_file(std::filesystem::symlink_status(logPath())));
            const std::string text = logText();
            // The notice has level 1, so it does not by itself make the new log serious.
            EXPECT_TRUE(text.starts_with("1 : the log file " + logPath().string() + " " + c.why))
                << text;
            EXPECT_EQ(text.find("2 : after\n") != std::string::npos, !atStart) << text;
        }
    }
}

// A data folder that cannot be looked into (here a link that leads back to
// itself) gives no free name for a set-aside copy: the logger says it cannot
// write and goes on, at the start and at an entry, instead of searching for a
// free name for ever.
TEST_F(PreviousLogTest, AFolderThatCannotBeLookedIntoStopsTheLogAndNothingElse) {
    std::filesystem::create_directories(dataDir.parent_path());
    // The link's target is its own name, relative to its folder, so resolving any path below it
    // fails with the system's "Too many levels of symbolic links" error that is expected below.
    ASSERT_EQ(::symlink(dataDir.filename().c_str(), dataDir.c_str()), 0);
    FileLogger& logger = startLogger("");
    ASSERT_TRUE(framesUntilReplied([&] { return logger.isDone(); }));
    logger.log(2, "after");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "the log file " + logPath().string() +
                                 " cannot be read (Too many levels of symbolic links); it could "
                                 "not be set aside"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Cannot write the log file"));
    logger.destroy();
    frame();
    // Removes the link itself; remove() does not follow it.
    std::filesystem::remove(dataDir);
}

TEST_F(FileLoggerTest, ASecondLoggerGoesAndTheFirstOutlivesSceneChanges) {
    addScene("next");
    scenes().registerScene("start", [](engine::SceneBuild& b) {
        engine::GameObject& boot = b.create("Boot");
        // Built first, so this logger becomes the single one and the two below are duplicates. It
        // sits under a parent to show that it detaches itself: otherwise keeping it would keep
        // Boot as well.
        b.create("Tasks", &boot).addComponent<FileLogger>();
        b.create("Alone").addComponent<FileLogger>();
        engine::GameObject& shared = b.create("Shared");
        shared.addComponent<TimeToLive>();
        shared.addComponent<FileLogger>();
    });
    scenes().loadScene("start");
    frame();
    FileLogger& first = *scenes().find("Tasks")->getComponent<FileLogger>();
    EXPECT_EQ(&FileLogger::getInstance(), &first);
    EXPECT_EQ(scenes().find("Alone"), nullptr) << "a duplicate alone on its object takes it along";
    ASSERT_NE(scenes().find("Shared"), nullptr) << "but never an object that does more";
    EXPECT_EQ(scenes().find("Shared")->getComponent<FileLogger>(), nullptr);
    EXPECT_NE(scenes().find("Shared")->getComponent<TimeToLive>(), nullptr);
    EXPECT_EQ(first.gameObject().parent(), nullptr) << "it keeps only itself alive";

    scenes().loadScene("next");
    frame();
    frame();
    EXPECT_EQ(scenes().find("Boot"), nullptr);
    // Same address as before the change of scene: the logger survived and was not created anew.
    EXPECT_EQ(&FileLogger::getInstance(), &first);
}

using WatchdogTest = DiagFixture;

TEST_F(WatchdogTest, AStuckStartIsReportedOnceAfterThePeriod) {
    auto& watchdog = engine::GameObject::create("Start").addComponent<TimeToLive>();
    frame(1.0);  // starts
    const float started = watchdog.startTime;
    // Steps of one second land exactly on the limit. With a startTime of 1 the loop ends at 31,
    // and 31 - 1 = 30 is not more than the period; the half-second frame afterwards makes it 30.5
    // and triggers the entry.
    framesUntil([&] { return engine.time().realtimeSinceStartup() >= started + 30.0; }, 100, 1.0);
    EXPECT_FALSE(logExists()) << "exactly the period is not yet too long";
    frame(0.5);
    EXPECT_TRUE(watchdog.reported);
    const std::string entry = std::string("0 : ") + TimeToLive::MESSAGE + "\n";
    EXPECT_EQ(logText(), entry);
    // The condition never holds, so all 60 frames run, which is two more periods.
    framesUntil([] { return false; }, 60, 1.0);
    EXPECT_EQ(logText(), entry) << "never a second time";
}

TEST_F(WatchdogTest, AStartSceneReplacedInTimeWritesNothing) {
    scenes().registerScene(
        "start", [](engine::SceneBuild& b) { b.create("Start").addComponent<TimeToLive>(); });
    addScene("main");
    scenes().loadScene("start");
    // 29 seconds, just short of the 30-second period. The 60 further seconds after the change
    // would expose a watchdog that was still counting.
    framesUntil([] { return false; }, 29, 1.0);
    scenes().loadScene("main");
    framesUntil([] { return false; }, 60, 1.0);
    EXPECT_TRUE(scenes().isLoaded("main"));
    EXPECT_FALSE(logExists());
}

// Marks its object to survive scene changes when it wakes, as the scene
// loader does.
class KeptAlive : public engine::CloneableComponent<KeptAlive> {
protected:
    void awake() override { gameObject().dontDestroyOnLoad(); }
};

// A neighbour may keep the watchdog's object through the change of scene (the
// logger keeps its own object, the scene loader its root): what counts is
// whether the start scene is still there.
TEST_F(WatchdogTest, AWatchdogKeptAliveByItsObjectStillSeesTheStartSceneGo) {
    // In the first scene the logger keeps the very object that carries the watchdog; in the second
    // the watchdog is a child and stays with its kept parent. Either way it goes on running after
    // the start scene is gone.
    const std::pair<const char*, engine::SceneManager::Builder> starts[] = {
        {"the logger on the same object",
         [](engine::SceneBuild& b) {
             engine::GameObject& boot = b.create("Boot");
             boot.addComponent<TimeToLive>();
             boot.addComponent<FileLogger>();
         }},
        {"below an object kept when it wakes",
         [](engine::SceneBuild& b) {
             engine::GameObject& boot = b.create("Boot");
             boot.addComponent<KeptAlive>();
             b.create("Watchdog", &boot).addComponent<TimeToLive>();
         }},
    };
    addScene("main");
    const std::string entry = std::string("0 : ") + TimeToLive::MESSAGE + "\n";
    for (const auto& [name, start] : starts) {
        for (const bool mainLoads : {true, false}) {
            SCOPED_TRACE(std::string(name) + (mainLoads ? ", main loaded" : ", start stuck"));
            engine.world().clear();
            // A serious entry left by the previous round would be taken for a previous run's log
            // by the new logger, and would also spoil the comparison below.
            std::filesystem::remove(logPath());
            scenes().registerScene("start", start);
            scenes().loadScene("start");
            framesUntil([] { return false; }, 5, 1.0);
            if (mainLoads) scenes().loadScene("main");
            framesUntil([] { return false; }, 60, 1.0);
            // Without this the case with main loaded could pass merely because the watchdog was
            // destroyed with its scene.
            ASSERT_NE(scenes().find("Boot"), nullptr) << "the object outlived the start scene";
            // A missing file counts as empty text, so one comparison covers both outcomes: nothing
            // once main has loaded after 5 seconds, exactly one entry when the start scene stays
            // for all 65.
            EXPECT_EQ(logExists() ? logText() : std::string(), mainLoads ? "" : entry);
        }
    }
}

}  // namespace
