/*
 * Pins down the text form of a recorded game by passing it through writeGameFile and
 * parseGameFile. One sample exists twice, as text and as a value, and each must turn into the
 * other exactly. Many refusal cases take that text, swap a line through sampleWithLine or add a
 * seed through seededSample, and then check the line, column and message of the error. Other tests
 * send difficult names, dates and seeds out and back, and compare what returns with what went in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/record/GameFile.h"
#include "tests/rules/record/RandomGame.h"

namespace {

const char* const kSampleText =
    "Quillon game 1\n"
    "White: \"Ravo\"\n"
    "Black: \"Glutton(AI)\"\n"
    "Theme: \"SIMPLEWOOD\"\n"
    "Date: 2024-05-01T12:34:56Z\n"
    "First: white\n"
    "Vela: none\n"
    "Result: black gives up\n"
    "\n"
    "1. f3-e3W h4-g3A-f3W-f2A\n"
    "2. e3-f3W\n"
    "black gives up\n";

// The same game as kSampleText, as a value. The moves come from the move parser instead of being
// built by hand, so the two must be changed together.
GameFile sample() {
    Parsed<GameRecord> moves =
        parseMoveText("1. f3-e3W h4-g3A-f3W-f2A\n2. e3-f3W\nblack gives up\n");
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // GameFile cannot do.
    EXPECT_TRUE(moves) << moves.error().text();
    return GameFile{"Ravo", "Glutton(AI)", "SIMPLEWOOD", "2024-05-01T12:34:56Z", moves.value()};
}

// The sample text with line `n` (from 1) replaced; an empty `with` removes it.
std::string sampleWithLine(int n, const std::string& with) {
    std::string out;
    int line = 1;
    std::string text = kSampleText;
    size_t pos = 0;
    // Each line of the sample ends in a newline, so the search for one succeeds in every round.
    // Without the last newline, `end` would be npos, `end + 1` would wrap to 0 and the loop would
    // start over.
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        const std::string current = text.substr(pos, end - pos);
        if (line != n)
            out += current + "\n";
        else if (!with.empty())
            out += with + "\n";
        pos = end + 1;
        ++line;
    }
    return out;
}

// The sample as a game against the master: format 2 with `seedLine` after
// the result (none when empty).
std::string seededSample(const std::string& seedLine) {
    std::string text = sampleWithLine(1, "Quillon game 2");
    if (!seedLine.empty()) {
        const std::string result = "Result: black gives up\n";
        text.insert(text.find(result) + result.size(), seedLine + "\n");
    }
    return text;
}

// Comparing the whole text fixes the order of the fields, the quoting and the line breaks, which a
// round trip alone would not notice if writer and reader changed together.
TEST(GameFile, IsTheHeaderABlankLineAndTheMoves) {
    EXPECT_EQ(writeGameFile(sample()), kSampleText);
    const Parsed<GameFile> back = parseGameFile(kSampleText);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(back.value(), sample());
    // White is 1 and black is 2. The result names the side that gave up, black, so the winner is
    // 1.
    EXPECT_EQ(back.value().game.result.winner, 1);
}

TEST(GameFile, VelaUnfinishedAndFirstPlayerBlackReadBack) {
    // The start is given beside the text, since move text alone does not carry it: 2 lets black
    // open and the first 1 makes white the vela master. No result line follows the moves, so the
    // game stays unfinished.
    Parsed<GameRecord> moves = parseMoveText("1. e4-e3A f2-e1W", {2, 1, 1});
    ASSERT_TRUE(moves) << moves.error().text();
    // Second 60 is a leap second, and the date must pass the reader's check with it.
    const GameFile file{"a", "b", "OLDPAPER", "1999-12-31T23:59:60Z", moves.value()};
    const std::string text = writeGameFile(file);
    // The newline in front and the fields run together prove that each has a line of its own, in
    // this order.
    EXPECT_NE(text.find("\nFirst: black\nVela: white\nResult: unfinished\n"), std::string::npos);
    const Parsed<GameFile> back = parseGameFile(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(back.value(), file);
    // Line ends written by another system read the same.
    std::string crlf;
    // Each "\n" becomes "\r\n". The result is compared with the same value, so no "\r" may remain
    // in a name, the date or a move.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Parsed<GameFile> fromCrlf = parseGameFile(crlf);
    ASSERT_TRUE(fromCrlf) << fromCrlf.error().text();
    EXPECT_EQ(fromCrlf.value(), file);
}

// The computer's seed goes with the game, in a file of format 2; a game
// without one stays a file of format 1, which is what older files are.
TEST(GameFile, TheComputersSeedMakesAFileOfTheSecondFormat) {
    // Zero must count as a seed that is present, not as none, and ~0 is 18446744073709551615, the
    // largest value the field takes. One more is refused in the table of bad files.
    for (const uint64_t seed : {uint64_t{0}, uint64_t{987654321}, ~uint64_t{0}}) {
        GameFile file = sample();
        file.seed = seed;
        const std::string text = writeGameFile(file);
        EXPECT_EQ(text, seededSample("Seed: " + std::to_string(seed)));
        const Parsed<GameFile> back = parseGameFile(text);
        ASSERT_TRUE(back) << back.error().text();
        EXPECT_EQ(back.value(), file);
        EXPECT_EQ(back.value().seed, seed);
    }
    const Parsed<GameFile> old = parseGameFile(kSampleText);
    ASSERT_TRUE(old) << old.error().text();
    EXPECT_FALSE(old.value().seed.has_value());
    // Writing back a game that was read without a seed must give the first format again, byte for
    // byte.
    EXPECT_EQ(writeGameFile(old.value()), kSampleText);
}

TEST(GameFile, NamesFromOutsideCannotBreakTheFile) {
    // These are quotes and backslashes, line breaks that imitate header fields, control bytes,
    // broken UTF-8, and characters that some programs treat as line ends. The name with a NUL
    // gives its length, 3 + 1 + 4 = 8, because a plain literal would end at the NUL. The one with
    // "\\x41" holds a typed backslash and must not come back as "A".
    const std::vector<std::string> names = {
        "Ra\"vo",
        "back\\slash",
        "two\nlines",
        "\nResult: white wins\n\n1. e2-e3A",
        "\"\nWhite: \"x",
        "cr\rhere",
        "tab\there",
        std::string("nul\0byte", 8),
        "\x1b[31mred",
        "del\x7f",
        "\xff\xfe",
        "cut \xc3",
        "next line \xc2\x85 in C1",
        "line separator \xe2\x80\xa8",
        "surrogate \xed\xa0\x80",
        "overlong \xc0\xaf",
        "\\x41 typed in",
        "Ñoño Rakotomalala 🎲",
        "",
    };
    for (const std::string& name : names) {
        GameFile file = sample();
        file.whiteName = name;
        // Doubling the name puts each awkward ending in the middle too: the cut "\xc3" is then
        // followed by a plain "c" as well as by the closing quote.
        file.blackName = name + name;
        file.theme = name;
        const std::string text = writeGameFile(file);
        const std::string header = text.substr(0, text.find("\n\n"));
        // The header has eight lines, the format line and seven fields, and the text is cut before
        // the last one's newline, so seven remain. A name that got a raw line break through would
        // make more.
        EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 7) << text;
        for (char c : text) {
            // Where char is signed, the bytes of "Ñ" are negative and would fail the comparison
            // with 0x20, hence the cast.
            const auto u = static_cast<unsigned char>(c);
            EXPECT_TRUE(c == '\n' || (u >= 0x20 && u != 0x7F)) << "a raw control byte in\n" << text;
        }
        const Parsed<GameFile> back = parseGameFile(text);
        ASSERT_TRUE(back) << back.error().text() << "\n" << text;
        EXPECT_EQ(back.value(), file) << text;
    }
    // Quote, backslash and newline each become a two-character escape. A byte that is not UTF-8
    // becomes \x with two upper-case digits, while "é" is valid text and stays as it is.
    EXPECT_EQ(quoted("a\"b\\c\nd"), R"("a\"b\\c\nd")");
    EXPECT_EQ(quoted("\xff"), R"("\xFF")");
    EXPECT_EQ(quoted("é"), "\"é\"");
}

// One text that must be refused, with the place and part of the message. `name` also becomes the
// test's name, so it has to be unique and made of letters and digits only.
struct BadFile {
    const char* name;
    std::string text;
    int line;
    // Counted from 1 in characters, not bytes.
    int column;
    const char* message;
    // Set for the one case whose format number is above those the reader knows, so that a caller
    // can tell a newer file from a damaged one.
    bool newerFormat = false;
};

// GoogleTest finds this by argument type and prints the case's name; otherwise a failure would
// show the struct as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedWithWhereAndWhy) {
    const BadFile& c = GetParam();
    const Parsed<GameFile> file = parseGameFile(c.text);
    // Fatal, because the lines below read error(), which a successful parse does not have.
    ASSERT_FALSE(file) << c.text;
    EXPECT_EQ(file.error().line, c.line) << file.error().text();
    EXPECT_EQ(file.error().column, c.column) << file.error().text();
    // Only a part has to match, so a case may quote just the words that matter to it.
    EXPECT_NE(file.error().message.find(c.message), std::string::npos) << file.error().text();
    EXPECT_EQ(file.error().newerFormat, c.newerFormat);
}

// Columns can be counted off the line: "Quillon game " has 13 characters, so a bad format number
// is at 14. In `White: "Ñoño\q"` the quote is at 8, the four letters at 9 to 12 and the backslash
// at 13; counted in bytes it would be 15. A missing field is reported at the blank line, which
// moves up to 8 when the date is removed. Faults in the moves carry the line of the whole file, so
// the first turn is on 10.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    ::testing::Values(
        BadFile{"Empty", "", 1, 1,
                "expected 'Quillon game 1' on the first line, found the end of the text"},
        BadFile{"NotAGameFile", "{\"settings\": {}}\n", 1, 1,
                "expected 'Quillon game 1' on the first line"},
        BadFile{"LaterFormat", sampleWithLine(1, "Quillon game 3"), 1, 14,
                "a game file of a later format (3), this version reads format 2", true},
        BadFile{"SeedInTheFirstFormat", sampleWithLine(8, "Result: black gives up\nSeed: 5"), 9, 1,
                "the header field 'Seed' is not one of a file of format 1"},
        BadFile{"SecondFormatWithoutSeed", seededSample(""), 9, 1,
                "missing the header field 'Seed'"},
        BadFile{"SeedNotANumber", seededSample("Seed: twelve"), 9, 7,
                "expected the seed as a whole number from 0 to 18446744073709551615, found "
                "'twelve'"},
        BadFile{"NegativeSeed", seededSample("Seed: -1"), 9, 7, "expected the seed"},
        BadFile{"SeedTooLarge", seededSample("Seed: 18446744073709551616"), 9, 7,
                "expected the seed"},
        BadFile{"SeedWithTrailingText", seededSample("Seed: 12 "), 9, 7, "found '12 '"},
        BadFile{"EmptySeed", seededSample("Seed: "), 9, 7, "expected the seed"},
        BadFile{"SeedTwice", seededSample("Seed: 1\nSeed: 2"), 10, 1,
                "the header field 'Seed' is given twice (also line 9)"},
        BadFile{"BadFormatNumber", sampleWithLine(1, "Quillon game x"), 1, 14,
                "found 'Quillon game x'"},
        BadFile{"UnknownField", sampleWithLine(3, "Colour: \"x\""), 3, 1,
                "unknown header field 'Colour': expected White, Black"},
        BadFile{"FieldTwice", sampleWithLine(3, "White: \"x\""), 3, 1,
                "the header field 'White' is given twice (also line 2)"},
        BadFile{"MissingField", sampleWithLine(5, ""), 8, 1, "missing the header field 'Date'"},
        BadFile{"NoColon", sampleWithLine(2, "White \"Ravo\""), 2, 1,
                "expected a header field ('Name: value') or a blank line"},
        BadFile{"NoHeaderEnd", "Quillon game 1\nWhite: \"a\"\n", 3, 1,
                "expected a header field or the blank line that ends the header"},
        BadFile{"UnquotedName", sampleWithLine(2, "White: Ravo"), 2, 8, "expected a quoted value"},
        BadFile{"UnclosedQuote", sampleWithLine(2, "White: \"Ravo"), 2, 13,
                "expected the closing quote"},
        BadFile{"TextAfterTheQuote", sampleWithLine(2, "White: \"Ravo\" x"), 2, 14,
                "expected the end of the line after the closing quote"},
        BadFile{"BadEscape", sampleWithLine(3, "Black: \"Ra\\qvo\""), 3, 11, "expected an escape"},
        BadFile{"ShortHexEscape", sampleWithLine(3, "Black: \"Ra\\x4\""), 3, 11,
                "expected an escape"},
        BadFile{"ColumnsCountCharacters", sampleWithLine(2, "White: \"Ñoño\\q\""), 2, 13,
                "expected an escape"},
        BadFile{"RawControlCharacter", sampleWithLine(2, "White: \"a\tb\""), 2, 10,
                "a control character must be escaped"},
        BadFile{"NotUtf8", sampleWithLine(4, "Theme: \"\xff\""), 4, 9, "not UTF-8 text"},
        // What the writer escapes is refused raw, C1 controls and separators too.
        BadFile{"RawC1Control",
                sampleWithLine(2,
                               "White: \"a\xc2\x85"
                               "b\""),
                2, 10, "a control character must be escaped"},
        BadFile{"RawLastC1Control", sampleWithLine(3, "Black: \"\xc2\x9f\""), 3, 9,
                "a control character must be escaped"},
        BadFile{"RawLineSeparator", sampleWithLine(4, "Theme: \"é\xe2\x80\xa8\""), 4, 10,
                "a line or paragraph separator must be escaped"},
        BadFile{"RawParagraphSeparator", sampleWithLine(2, "White: \"\xe2\x80\xa9\""), 2, 9,
                "a line or paragraph separator must be escaped"},
        BadFile{"BadDate", sampleWithLine(5, "Date: 2024-13-01T00:00:00Z"), 5, 7,
                "expected a UTC date such as 2024-05-01T12:34:56Z"},
        BadFile{"LocalDate", sampleWithLine(5, "Date: 2024-05-01 12:34"), 5, 7,
                "expected a UTC date"},
        // Days the calendar does not have would be shown as another day.
        BadFile{"February30", sampleWithLine(5, "Date: 2024-02-30T00:00:00Z"), 5, 7,
                "expected a UTC date"},
        BadFile{"LeapDayOfACommonYear", sampleWithLine(5, "Date: 2023-02-29T00:00:00Z"), 5, 7,
                "expected a UTC date"},
        BadFile{"LeapDayOfACentury", sampleWithLine(5, "Date: 1900-02-29T00:00:00Z"), 5, 7,
                "expected a UTC date"},
        BadFile{"April31", sampleWithLine(5, "Date: 2024-04-31T00:00:00Z"), 5, 7,
                "expected a UTC date"},
        BadFile{"Day0", sampleWithLine(5, "Date: 2024-01-00T00:00:00Z"), 5, 7,
                "expected a UTC date"},
        BadFile{"BadFirst", sampleWithLine(6, "First: red"), 6, 8,
                "expected white, black or none, found 'red'"},
        BadFile{"BadVela", sampleWithLine(7, "Vela: yes"), 7, 7, "expected white, black or none"},
        BadFile{"BadResult", sampleWithLine(8, "Result: white loses"), 8, 9,
                "expected a result ('white wins'"},
        BadFile{"ResultsDiffer", sampleWithLine(8, "Result: white wins"), 8, 1,
                "the header's result 'white wins' differs from the moves' result 'black gives "
                "up'"},
        BadFile{"UnfinishedButOver", sampleWithLine(8, "Result: unfinished"), 8, 1,
                "differs from the moves' result"},
        BadFile{"NoFirstPlayer", sampleWithLine(6, "First: none"), 6, 1,
                "expected the first player (white or black): the game has turns"},
        BadFile{"FirstPlayerDisagrees", sampleWithLine(6, "First: black"), 10, 4,
                "the pawn on f3 is white, and black is to move"},
        BadFile{"IllegalStepInTheMoves", sampleWithLine(11, "2. e3-e4"), 11, 4,
                "the step e3-e4 is not allowed"},
        BadFile{"StepAfterTheEnd", std::string(kSampleText) + "3. e2-e3A\n", 13, 1,
                "expected the end of the text after the result 'black gives up'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameFile, LeapDaysAndTheCharactersNextToTheEscapedOnesRead) {
    // The year 2000 has a leap day because 400 divides it, unlike 1900 in the table above. The
    // other dates are the last days of their months.
    for (const char* date : {"2024-02-29T23:59:59Z", "2000-02-29T00:00:00Z", "2023-12-31T00:00:00Z",
                             "2023-04-30T00:00:00Z"}) {
        const Parsed<GameFile> file =
            parseGameFile(sampleWithLine(5, std::string("Date: ") + date));
        ASSERT_TRUE(file) << date << ": " << file.error().text();
        EXPECT_EQ(file.value().date, date);
    }
    // U+00A0 and U+2027 sit just past the escaped ranges: plain text.
    const Parsed<GameFile> file =
        parseGameFile(sampleWithLine(2, "White: \"\xc2\xa0\xe2\x80\xa7\""));
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_EQ(file.value().whiteName, "\xc2\xa0\xe2\x80\xa7");
    // What the writer makes of the refused characters reads back as them.
    for (const std::string name : {"\xc2\x80", "\xc2\x9f", "\xe2\x80\xa8", "\xe2\x80\xa9"}) {
        // The leading :: keeps a std::string argument from drawing std::quoted into the choice of
        // overloads.
        const std::string text = ::quoted(name);
        // No lead byte may remain: the whole character has to be escaped, not just the bytes that
        // follow the first.
        EXPECT_EQ(text.find('\xc2'), std::string::npos) << text;
        EXPECT_EQ(text.find('\xe2'), std::string::npos) << text;
        std::size_t at = 0;
        std::string error;
        EXPECT_EQ(unquote(text, at, error), name) << text << ": " << error;
    }
}

// A game file whose result the board denies is refused at the moves' result;
// the header's result alone does not decide.
TEST(GameFile, AResultTheBoardDeniesIsRefusedWhereItIsWritten) {
    // The game made here ends with black as the winner and white without pawns, although the
    // argument names white. The checks below rest on that outcome.
    const PlayedGame played = gameWonOnTheBoard(Board::PAWN_IS_WHITE);
    GameFile file{"Ravo", "Glutton(AI)", "SIMPLEWOOD", "2024-05-01T12:34:56Z", played.record};
    const std::string good = writeGameFile(file);
    ASSERT_TRUE(parseGameFile(good)) << good;
    // The text ends in a newline, so the search starts one character before it and finds the end
    // of the line before. In "a\nbc\n", of size 5, it starts at 3, finds 1 and gives 2, the start
    // of "bc".
    const std::size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
    // With a newline after each line, their count is also the number of the last line.
    const int resultLine = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    ASSERT_EQ(good.substr(lastLine), "black wins\n");
    for (const char* result : {"white wins", "draw", "draw agreed", "black gives up",
                               "white gives up", "black times out"}) {
        SCOPED_TRACE(result);
        std::string text = good.substr(0, lastLine) + result + "\n";
        const std::size_t header = text.find("Result: black wins\n");
        // The header gets the same wrong result as the moves. If the two differed, that alone
        // would be a reason to refuse the file. The length leaves out the newline, which therefore
        // stays.
        text.replace(header, std::string("Result: black wins").size(),
                     std::string("Result: ") + result);
        const Parsed<GameFile> back = parseGameFile(text);
        ASSERT_FALSE(back) << text;
        EXPECT_EQ(back.error().line, resultLine);
        EXPECT_EQ(back.error().column, 1);
        EXPECT_NE(back.error().message.find("the moves end the game on the board (white has no "
                                            "pawn left): expected the result 'black wins'"),
                  std::string::npos)
            << back.error().text();
    }
}

TEST(GameFile, DatesAreWrittenInUtc) {
    const auto epoch = std::chrono::system_clock::time_point{};
    EXPECT_EQ(dateText(epoch), "1970-01-01T00:00:00Z");
    // 1714566896 is 19844 days of 86400 seconds and 45296 seconds more, which are 12 hours, 34
    // minutes and 56 seconds.
    EXPECT_EQ(dateText(epoch + std::chrono::seconds(1714566896)), "2024-05-01T12:34:56Z");
}

}  // namespace
