// The saved game in progress: its text read back as written, the headers it
// refuses, and the file replaced whole, or set aside when it does not read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "rules/record/GameInProgress.h"

namespace fs = std::filesystem;

namespace {

// An unfinished game, as the move text has no result line, with the extra keys a save carries. The
// tests change copies of it, and some count on its three texts and two numbers.
GameInProgress sample() {
    Parsed<GameRecord> moves = parseMoveText("1. f3-e3W h4-g3A-f3W-f2A\n2. e3-f3W");
    if (!moves) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty save returned.
        ADD_FAILURE() << moves.error().text();
        return {};
    }
    GameInProgress saved;
    // Written as "Computer: white", in agreement with the computer's name on the white side below.
    saved.computer = 1;
    saved.texts = {{"nameJWhite", "Glutton(AI)"}, {"nameJBlack", "Ravo"}, {"velaActive", "Ravo"}};
    saved.numbers = {{"playerMain", 2}, {"NbManches", 3}};
    saved.game = GameFile{"Glutton(AI)", "Ravo", "OLDPAPER", "2024-05-01T12:34:56Z", moves.value()};
    return saved;
}

// Read in binary, so that the comparison sees the exact bytes, with no line ends translated.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& file, const std::string& text) {
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are in
    // the file before a test loads it.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

TEST(GameInProgressText, ReadsBackAsWrittenWhateverTheNamesHold) {
    const std::vector<std::string> names = {
        "Ravo",
        "Ra\"vo \\ the \"first\"",
        "two\nlines",
        "\n\nQuillon game 1\nWhite: \"x\"",
        "\"\nText: \"isOnline\" \"1\"",
        std::string("nul\0byte", 8),
        "\xff\xfe not UTF-8",
        std::string(5000, 'n'),
        "Ñoño Rakotomalala 🎲",
        "",
    };
    for (const std::string& name : names) {
        GameInProgress saved = sample();
        saved.texts[1].second = name;
        // The name serves as key and as value here, since both are quoted in the file and either
        // could break out of its line.
        saved.texts.emplace_back(name, name);
        saved.game.blackName = name;
        const std::string text = writeGameInProgress(saved);
        // The header is one line a field, then the blank line.
        const std::string header = text.substr(0, text.find("\n\n"));
        // The header has eight lines: the format, the computer, four texts (three from the sample
        // and the one just added) and two numbers. Cut before the last newline, that leaves 1 + 4
        // + 2 = 7 breaks.
        EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 1 + 4 + 2) << text;
        const Parsed<GameInProgress> back = parseGameInProgress(text);
        ASSERT_TRUE(back) << back.error().text() << "\n" << text;
        EXPECT_EQ(back.value(), saved) << text;
    }
    // Each of the four values must have a word of its own in the file, or two of them would read
    // back as the same.
    for (const int computer : {0, 1, 2, 3}) {
        GameInProgress saved = sample();
        saved.computer = computer;
        const Parsed<GameInProgress> back = parseGameInProgress(writeGameInProgress(saved));
        ASSERT_TRUE(back) << back.error().text();
        EXPECT_EQ(back.value().computer, computer);
    }
    // Line ends from another system read the same.
    std::string crlf;
    for (char c : writeGameInProgress(sample()))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Parsed<GameInProgress> fromCrlf = parseGameInProgress(crlf);
    ASSERT_TRUE(fromCrlf) << fromCrlf.error().text();
    EXPECT_EQ(fromCrlf.value(), sample());
}

// Each case breaks one thing in a save and expects the line of the fault, counted from 1 over the
// whole file, and a part of the message.
TEST(GameInProgressText, RefusesBadHeadersWithWhereAndWhy) {
    const std::string game = writeGameFile(sample().game);
    GameFile finished = sample().game;
    // White gives up, which makes the game over. The game file is valid by itself and is refused
    // only as a game in progress.
    finished.game.result = GameResult::gaveUp(1);
    const std::string head = "Quillon game in progress 1\nComputer: white\n";
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"empty", "", 1, "blank line"},
        {"a game file", game, 1, "Quillon game in progress 1"},
        {"a later format", "Quillon game in progress 2\nComputer: white\n\n" + game, 1,
         "Quillon game in progress 1"},
        {"no blank line", head + "Number: \"NbManches\" 3\n", 4, "blank line"},
        {"no computer", "Quillon game in progress 1\n\n" + game, 2, "no 'Computer'"},
        {"computer twice", head + "Computer: black\n\n" + game, 3, "twice"},
        {"computer unknown", "Quillon game in progress 1\nComputer: grey\n\n" + game, 2,
         "white, black"},
        {"unknown field", head + "Colour: white\n\n" + game, 3, "expected 'Computer:'"},
        {"text unquoted", head + "Text: nameJWhite Ravo\n\n" + game, 3, "quoted"},
        {"text without value", head + "Text: \"nameJWhite\"\n\n" + game, 3, "a key and a value"},
        {"text unclosed", head + "Text: \"nameJWhite\" \"Ravo\n\n" + game, 3, "closing quote"},
        {"text trailing", head + "Text: \"nameJWhite\" \"Ravo\" x\n\n" + game, 3,
         "end of the line"},
        {"number not a number", head + "Number: \"NbManches\" three\n\n" + game, 3, "whole number"},
        {"number trailing", head + "Number: \"NbManches\" 3x\n\n" + game, 3, "whole number"},
        {"number too large", head + "Number: \"NbManches\" 99999999999999\n\n" + game, 3,
         "whole number"},
        {"number missing", head + "Number: \"NbManches\" \n\n" + game, 3, "whole number"},
        {"game part damaged", head + "\n" + game.substr(0, game.find("White:")) + "Whte: \"x\"\n",
         5, "Whte"},
        {"a finished game", head + "\n" + writeGameFile(finished), 4, "already over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed<GameInProgress> parsed = parseGameInProgress(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error().line, c.line) << parsed.error().text();
        EXPECT_NE(parsed.error().message.find(c.message), std::string::npos)
            << parsed.error().text();
    }
}

TEST(GameInProgressText, AGameAlreadyOverOrMovesTheRulesRefuseAreNoGameInProgress) {
    GameInProgress over = sample();
    over.game.game.result = GameResult::gaveUp(1);
    // The writer puts a finished game down without complaint, so the refusal has to come from the
    // reader.
    const Parsed<GameInProgress> parsed = parseGameInProgress(writeGameInProgress(over));
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find("already over"), std::string::npos)
        << parsed.error().text();

    // A step the rules refuse, on the file's last line: the error's line
    // counts the whole file.
    std::string text = writeGameInProgress(sample());
    // The newlines count the lines already there, so one more is the number of the line appended
    // next.
    const int last = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    text += "2. e3-f3W d4-d3\n";
    const Parsed<GameInProgress> refused = parseGameInProgress(text);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().line, last) << refused.error().text();
}

// Gives each test an empty folder and a capture of the log, and removes the folder afterwards.
// Members are set in the order declared, so `file` can build on `dir`.
class GameInProgressFile : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path dir =
        fs::temp_directory_path() / ("quillon-in-progress-" + std::to_string(::getpid()));
    fs::path file = dir / "game-in-progress.txt";
    engine::LogCapture log;

    GameInProgressFile() {
        // A folder left by an earlier run that died under the same process id would spoil the
        // checks on what files exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~GameInProgressFile() override { fs::remove_all(dir); }

    // Sorted, because a directory is listed in no particular order. It lists every entry, folders
    // and leftover temporary files included.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(GameInProgressFile, IsReplacedWholeAndLeavesNothingElseBehind) {
    // A missing save is the ordinary case of nothing to resume: no game comes back and nothing is
    // set aside.
    EXPECT_FALSE(loadGameInProgress(file).game) << "no file, no game";
    EXPECT_TRUE(loadGameInProgress(file).setAside.empty());

    GameInProgress first = sample();
    ASSERT_TRUE(saveGameInProgress(file, first));
    GameInProgress second = sample();
    // One turn fewer and a shorter name make the second text shorter than the first, so any
    // remains of the older save would show at the end of the file.
    second.game.game.turns.pop_back();
    second.texts[0].second = "Somebody";
    ASSERT_TRUE(saveGameInProgress(file, second));
    EXPECT_EQ(names(), std::vector<std::string>{"game-in-progress.txt"})
        << "no temporary file left";
    EXPECT_EQ(readAll(file), writeGameInProgress(second));
    const LoadedGame loaded = loadGameInProgress(file);
    ASSERT_TRUE(loaded.game);
    EXPECT_EQ(*loaded.game, second);
    EXPECT_TRUE(fs::exists(file)) << "reading does not use it up";

    // A folder that does not exist yet is made.
    const fs::path deeper = dir / "a" / "b" / "game.txt";
    ASSERT_TRUE(saveGameInProgress(deeper, first));
    ASSERT_TRUE(loadGameInProgress(deeper).game);

    removeGameInProgress(file);
    EXPECT_FALSE(fs::exists(file));
    removeGameInProgress(file);  // already gone: no error
    // Covers the whole test, the second removal included: a file that is already gone must not be
    // logged as an error.
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "game in progress"));
}

TEST_F(GameInProgressFile, AFileThatCannotBeWrittenToIsAFailureAndKeepsTheLastSave) {
    ASSERT_TRUE(saveGameInProgress(file, sample()));
    const std::string before = readAll(file);
    // The file's place is taken by a folder with something in it: the rename fails.
    const fs::path blocked = dir / "blocked";
    fs::create_directories(blocked / "inside");
    // The call has to report the failure to its caller as well as log it. The good save beside it
    // has another name and must keep its bytes.
    EXPECT_FALSE(saveGameInProgress(blocked, sample()));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot save"));
    EXPECT_EQ(names(), (std::vector<std::string>{"blocked", "game-in-progress.txt"}))
        << "the temporary file is removed";
    EXPECT_EQ(readAll(file), before);
}

TEST_F(GameInProgressFile, ADamagedFileIsSetAsideUnderAFreeNameNeverRemoved) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string over = writeGameInProgress(sample());
    // "Result: unfinished" is 8 + 10 = 18 characters. Only the header changes; the moves still
    // hold no result.
    over.replace(over.find("Result: unfinished"), 18, "Result: draw");
    const std::vector<Case> cases = {
        {"cut short", writeGameInProgress(sample()).substr(0, 40)},
        {"not ours", "\x89PNG\r\n\x1a\n"},
        {"empty", ""},
        {"over", over},
        {"far too large", std::string(2 << 20, 'x')},
    };
    std::vector<std::string> expected;
    // Earlier files stay where they are, so the numbers rise with the cases: the third one finds 1
    // and 2 taken and becomes damaged-3.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        writeText(file, cases[i].text);
        // Cleared each round, so that the warning checked below belongs to this file and not to an
        // earlier one.
        log.clear();
        const LoadedGame loaded = loadGameInProgress(file);
        EXPECT_FALSE(loaded.game);
        const fs::path aside = dir / ("game-in-progress.damaged-" + std::to_string(i + 1) + ".txt");
        EXPECT_EQ(loaded.setAside, aside);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readAll(aside), cases[i].text) << "set aside as it was";
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, aside.string()));
        expected.push_back(aside.filename().string());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected) << "every damaged file kept";
    // A good save beside them reads as usual.
    ASSERT_TRUE(saveGameInProgress(file, sample()));
    // The set-aside files share the start of the save's name, yet the load must take only the save
    // itself.
    EXPECT_TRUE(loadGameInProgress(file).game);
}

namespace {

// No regular file under the save's name: it is never waited on (a FIFO) or
// read whole (a device), and is set aside as it is, with the reason logged.
TEST_F(GameInProgressFile, WhatStandsInPlaceOfTheSaveIsSetAsideAsItIs) {
    // `make` puts the odd entry under the save's name, `why` is the reason expected in the log,
    // and `keptAs` is the type the entry must still have after being set aside.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
        fs::file_type keptAs;
    };
    // The assertions are allowed inside these lambdas because they return nothing. A failure there
    // ends the lambda, not the test, and is still reported.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file (a FIFO)", fs::file_type::fifo},
        {"a link to /dev/zero",
         [](const fs::path& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "not a regular file (a character device)", fs::file_type::symlink},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "x"); },
         "not a regular file (a folder)", fs::file_type::directory},
        {"a link to nothing",
         [](const fs::path& p) { ASSERT_EQ(::symlink("gone.txt", p.c_str()), 0); },
         "a link to nothing", fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder between cases. A link is removed itself and not followed, so
        // /dev/zero is left alone.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        c.make(file);
        log.clear();
        const LoadedGame loaded = loadGameInProgress(file);
        EXPECT_FALSE(loaded.game);
        ASSERT_FALSE(loaded.setAside.empty());
        // Looks at the entry without following it. fs::status would report the link to /dev/zero
        // as a character device and the link to nothing as not found, and neither would show that
        // the link was kept.
        EXPECT_EQ(fs::symlink_status(loaded.setAside).type(), c.keptAs);
        // For the same reason fs::exists will not do here: it is false for a dangling link that
        // still stands under the save's name.
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::not_found);
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.why));
        // The name is free again, so the next save and load must work as if nothing had been
        // there.
        ASSERT_TRUE(saveGameInProgress(file, sample()));
        EXPECT_TRUE(loadGameInProgress(file).game);
    }
}

// A link set aside earlier leads nowhere, or round in a loop: its name is
// still taken, and the next damaged save goes under a name of its own.
TEST_F(GameInProgressFile, ALinkSetAsideEarlierIsNeverReplacedByTheNextOne) {
    const auto aside = [&](int n) {
        return dir / ("game-in-progress.damaged-" + std::to_string(n) + ".txt");
    };
    // Set aside as damaged-2, the second link leads to itself.
    const fs::path targets[] = {"gone.txt", aside(2).filename()};
    for (const fs::path& target : targets) {
        ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
        EXPECT_FALSE(loadGameInProgress(file).setAside.empty()) << target;
    }
    writeText(file, "not a game");
    // The search for a free name must look at the links themselves. One that followed them would
    // take damaged-1 as free, since gone.txt does not exist, and the rename would replace it. With
    // both names seen as taken, the file gets 3.
    EXPECT_EQ(loadGameInProgress(file).setAside, aside(3));
    // read_symlink returns the target as stored, without resolving it, so it works on the loop too
    // and shows that neither link was replaced.
    EXPECT_EQ(fs::read_symlink(aside(1)), targets[0]);
    EXPECT_EQ(fs::read_symlink(aside(2)), targets[1]);
    EXPECT_EQ(readAll(aside(3)), "not a game");
}

}  // namespace
