/*
 * Turns a game record into the text of a game file and reads such a text back. Writing joins the
 * format line, the header fields, a blank line and the move text. Parsing takes the lines in
 * order, checks each header value as it comes, then hands what follows the blank line to
 * parseMoveText together with the opening colours from the header. The first thing that does not
 * fit ends the parse with an error carrying a line and a column, so a caller gets either a
 * complete game or the place of the fault.
 */
#include "rules/record/GameFile.h"

#include <array>
#include <charconv>
#include <ctime>
#include <optional>

namespace {

// The closing space belongs to the constant: the parser takes whatever follows it as the format
// number, with nothing left to trim.
constexpr std::string_view kFormatLine = "Quillon game ";
constexpr std::string_view kUnfinished = "unfinished";

// The enumerators index both kFieldNames and the parser's seenAt, so all three must keep the same
// order. kFieldCount, being last, is the size of those arrays and also the answer "no such field"
// in the parser's search.
enum Field { kWhite, kBlack, kTheme, kDate, kFirst, kVela, kResult, kSeed, kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "White", "Black", "Theme", "Date", "First", "Vela", "Result", "Seed"};

// The length of the well-formed UTF-8 sequence that starts at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Reads s[i] unconditionally, so i must be below s.size().
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    uint32_t cp = 0;
    // C0 and C1 are left out because they could only begin an overlong form of an ASCII character.
    // In the same way the four-byte case stops at F4, as higher lead bytes lie beyond U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is malformed; testing this first keeps the loop
    // below inside the view.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for E2 80 A8, cp goes from 2 to 0x80 and then to
        // 0x2028.
        cp = cp << 6 | (cc & 0x3F);
    }
    // The lead byte alone cannot rule out overlong forms (E0 80 80) or surrogates (ED A0 80), so
    // the finished code point is tested. Two bytes need no such test: from C2 on they start at
    // 0x80.
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return n;
}

// C1 controls and the Unicode line and paragraph separators: valid UTF-8, but
// shown as line breaks or not at all by some readers, so they are escaped too.
bool invisibleBreak(std::string_view s, std::size_t i, std::size_t n) {
    // n must be the nonzero length utf8Length gave for the same i, which guarantees that the bytes
    // read here exist. A single byte answers false, so the callers test the ASCII controls
    // themselves.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (n == 2) return b0 == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
    if (n == 3)
        return b0 == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(s[i + 2]) == 0xA9);
    return false;
}

// The parameter is unsigned so that the shift gives an index from 0 to 15 even for bytes above
// 0x7F. Two digits are written even for small values (0x07 gives \x07), because unquote accepts
// nothing shorter.
void appendHex(std::string& out, unsigned char c) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

// Takes both cases although appendHex writes capitals, so a file edited by hand may use either; -1
// marks a character that is no hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 0 is a real answer here ("none"), so an unknown word has to be -1 and callers test for a
// negative value.
int colourOf(std::string_view word) {
    if (word == "white") return Board::PAWN_IS_WHITE;
    if (word == "black") return Board::PAWN_IS_BLACK;
    if (word == "none") return 0;
    return -1;
}

// Compares the text with what writeResult produces for each candidate, so the wording is defined
// in one place and reading cannot drift from writing. A new kind of result must be added to this
// list, or files that hold it will be refused.
std::optional<GameResult> resultOf(std::string_view text) {
    if (text == kUnfinished) return GameResult{};
    const GameResult all[] = {
        GameResult::won(1),       GameResult::won(2),      GameResult::gaveUp(1),
        GameResult::gaveUp(2),    GameResult::timedOut(1), GameResult::timedOut(2),
        GameResult::drawAgreed(), GameResult::draw(),
    };
    for (const GameResult& r : all)
        if (writeResult(r) == text) return r;
    return std::nullopt;
}

std::string resultText(const GameResult& r) {
    return r.over() ? writeResult(r) : std::string(kUnfinished);
}

// Checks that n characters from `at` are ASCII digits whose value lies within lo and hi. It does
// no bounds check of its own: validDate tests the length first.
bool digits(std::string_view s, std::size_t at, std::size_t n, int lo, int hi) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return v >= lo && v <= hi;
}

// Only for a span that digits() has already accepted; another character would give a meaningless
// number.
int number(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// The month must be 1 to 12, as it indexes the table. Century years are leap years only when
// divisible by 400: February has 29 days in 2000 and 28 in 1900.
int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A day that exists in the calendar: 2024-02-30 would otherwise be shown as
// another day by whatever turns the text into a time.
bool validDate(std::string_view d) {
    // The order of the tests matters. The length makes every fixed offset valid, and year and
    // month are known to be good before daysInMonth uses them. Second 60 is accepted, as UTC has
    // leap seconds.
    return d.size() == 20 && digits(d, 0, 4, 0, 9999) && d[4] == '-' && digits(d, 5, 2, 1, 12) &&
           d[7] == '-' && digits(d, 8, 2, 1, daysInMonth(number(d, 0, 4), number(d, 5, 2))) &&
           d[10] == 'T' && digits(d, 11, 2, 0, 23) && d[13] == ':' && digits(d, 14, 2, 0, 59) &&
           d[16] == ':' && digits(d, 17, 2, 0, 60) && d[19] == 'Z';
}

// Characters, not bytes, so that columns match what an editor shows.
int columnOf(std::string_view line, std::size_t offset) {
    // Columns start at 1 and UTF-8 continuation bytes do not count: in a line that begins with a
    // two-byte letter, byte offset 2 is column 2.
    int n = 1;
    for (std::size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Makes a piece of the file fit for an error message: at most 24 characters, with "..." when there
// are more, and "?" for each one outside printable ASCII. Skipping continuation bytes gives a
// multi-byte letter one "?" rather than several.
std::string shownLine(std::string_view line) {
    std::string out = "'";
    int n = 0;
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) == 0x80) continue;
        if (n++ == 24) {
            out += "...";
            break;
        }
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    return out + "'";
}

NotationError fail(int line, int column, std::string message) {
    return NotationError{line, column, std::move(message)};
}

// Hands out the text line by line with its number, without the line break
// (a carriage return before it is dropped too).
class Lines {
public:
    // Keeps only a view, and the lines handed out point into the same text, so the text must
    // outlive both.
    explicit Lines(std::string_view text) : text_(text) {}
    // A line break at the very end does not produce an extra empty line: "a\n" gives one line,
    // while "a\n\n" gives "a" and an empty one.
    std::optional<std::string_view> next() {
        if (pos_ >= text_.size()) return std::nullopt;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(pos_, end - pos_);
        // On a last line without a break this puts pos_ one past the end of the text, which is why
        // next() and rest() compare with >= before using it.
        pos_ = end + 1;
        ++number_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    // The number of the line last handed out, 0 before the first call.
    int number() const { return number_; }
    // Unlike next(), this leaves carriage returns in place. The test is needed because substr
    // throws for a position past the end.
    std::string_view rest() const { return pos_ >= text_.size() ? "" : text_.substr(pos_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

}  // namespace

// Goes through the value once, choosing between a short escape, a \x escape and the bytes as they
// are. unquote reverses it and refuses raw what is escaped here, so a change to one of them needs
// the same change in the other.
std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    appendHex(out, c);
                } else if (c < 0x80) {
                    out += static_cast<char>(c);
                } else {
                    const std::size_t n = utf8Length(value, i);
                    if (n == 0 || invisibleBreak(value, i, n)) {
                        // Byte by byte: a broken sequence, or a break in disguise.
                        const std::size_t bytes = n == 0 ? 1 : n;
                        // A byte that starts no valid sequence is escaped alone and the scan goes
                        // on at the very next byte. E2 followed by the letter a becomes \xE2a, and
                        // as unquote takes exactly two digits, the a comes back as itself.
                        for (std::size_t k = 0; k < bytes; ++k)
                            appendHex(out, static_cast<unsigned char>(value[i + k]));
                        i += bytes;
                    } else {
                        out.append(value.substr(i, n));
                        i += n;
                    }
                    // This continues the for loop, not the switch: i has already moved past the
                    // sequence, and the ++i below would skip a byte.
                    continue;
                }
        }
        ++i;
    }
    return out + "\"";
}

// The text must be the quoted value and nothing else, since anything after the closing quote is an
// error. errorAt is a byte offset into `text`, and both out-parameters are written only on
// failure.
std::optional<std::string> unquote(std::string_view text, std::size_t& errorAt,
                                   std::string& error) {
    if (text.empty() || text[0] != '"') {
        errorAt = 0;
        error = "expected a quoted value (\"...\")";
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            if (i + 1 != text.size()) {
                errorAt = i + 1;
                error = "expected the end of the line after the closing quote";
                return std::nullopt;
            }
            return out;
        }
        if (c == '\\') {
            // A backslash at the very end yields '\0', which matches no escape and so ends in the
            // error below.
            const char e = i + 1 < text.size() ? text[i + 1] : '\0';
            const char* plain = e == '"'    ? "\""
                                : e == '\\' ? "\\"
                                : e == 'n'  ? "\n"
                                : e == 'r'  ? "\r"
                                : e == 't'  ? "\t"
                                            : nullptr;
            if (plain) {
                out += plain;
                i += 2;
                continue;
            }
            // The length test comes first, so both digits exist before they are read. \xE2 becomes
            // 14 * 16 + 2 = 226. The resulting byte is not checked as UTF-8, because a name with
            // broken bytes has to come back unchanged.
            if (e == 'x' && i + 3 < text.size() && hexValue(text[i + 2]) >= 0 &&
                hexValue(text[i + 3]) >= 0) {
                out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
                i += 4;
                continue;
            }
            errorAt = i;
            error = "expected an escape \\\", \\\\, \\n, \\r, \\t or \\x and two hex digits";
            return std::nullopt;
        }
        if (c < 0x20 || c == 0x7F) {
            errorAt = i;
            error = "a control character must be escaped";
            return std::nullopt;
        }
        const std::size_t n = utf8Length(text, i);
        if (n == 0) {
            errorAt = i;
            error = "not UTF-8 text";
            return std::nullopt;
        }
        // The writer escapes these as it escapes the C0 controls; raw, they
        // break or hide a line in some readers just the same.
        if (invisibleBreak(text, i, n)) {
            errorAt = i;
            error = n == 2 ? "a control character must be escaped"
                           : "a line or paragraph separator must be escaped";
            return std::nullopt;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    errorAt = text.size();
    error = "expected the closing quote";
    return std::nullopt;
}

// gmtime_r gives UTC, as the closing Z promises. For a four-digit year the text has the 20
// characters validDate asks for.
std::string dateText(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The date is written as it stands, so it must have dateText's form for parseGameFile to read it
// back. The fields may be reordered freely, since the parser accepts them in any order.
std::string writeGameFile(const GameFile& file) {
    std::string out;
    // The same test on the seed decides the format number here and the Seed line below. They must
    // agree: the parser refuses a Seed in format 1 and demands one in format 2.
    out += std::string(kFormatLine) +
           std::to_string(file.seed ? GameFile::kFormat : GameFile::kFormatWithoutSeed) + "\n";
    out += "White: " + quoted(file.whiteName) + "\n";
    out += "Black: " + quoted(file.blackName) + "\n";
    out += "Theme: " + quoted(file.theme) + "\n";
    out += "Date: " + file.date + "\n";
    out += std::string("First: ") + colourName(file.game.firstPlayer) + "\n";
    out += std::string("Vela: ") + colourName(static_cast<int>(file.game.velaMaster)) + "\n";
    out += "Result: " + resultText(file.game.result) + "\n";
    if (file.seed) out += "Seed: " + std::to_string(*file.seed) + "\n";
    out += "\n";
    out += writeMoveText(file.game);
    return out;
}

Parsed<GameFile> parseGameFile(std::string_view text) {
    Lines lines(text);
    const std::optional<std::string_view> head = lines.next();
    const std::string expectedHead =
        std::string(kFormatLine) + std::to_string(GameFile::kFormatWithoutSeed);
    if (!head || !head->starts_with(kFormatLine))
        return fail(1, 1,
                    "expected '" + expectedHead + "' on the first line, found " +
                        (head ? shownLine(*head) : std::string("the end of the text")));
    const std::string_view number = head->substr(kFormatLine.size());
    const bool withSeed = number == std::to_string(GameFile::kFormat);
    if (!withSeed && number != std::to_string(GameFile::kFormatWithoutSeed)) {
        // Eight digits at most, and digits only, so stoi can neither throw nor overflow. "3"
        // counts as a later format, while "0", "x" or a nine-digit number is merely malformed.
        const bool later = !number.empty() && number.size() < 9 &&
                           number.find_first_not_of("0123456789") == std::string_view::npos &&
                           std::stoi(std::string(number)) > GameFile::kFormat;
        NotationError e = fail(
            1, columnOf(*head, kFormatLine.size()),
            later ? "a game file of a later format (" + std::string(number) +
                        "), this version reads format " + std::to_string(GameFile::kFormat)
                  : "expected '" + expectedHead + "' on the first line, found " + shownLine(*head));
        e.newerFormat = later;
        return e;
    }

    GameFile file;
    std::array<int, kFieldCount> seenAt{};  // the line of each field; 0 while missing
    // The header's colours and result wait in locals because file.game is replaced as a whole by
    // the record parsed from the moves.
    int first = 0;
    int vela = 0;
    GameResult result;
    while (true) {
        const std::optional<std::string_view> line = lines.next();
        if (!line)
            return fail(lines.number() + 1, 1,
                        "expected a header field or the blank line that ends the header, found "
                        "the end of the text");
        if (line->empty()) break;
        const int at = lines.number();
        // The split is at the first ": ", so a quoted name may itself contain one.
        const std::size_t colon = line->find(": ");
        if (colon == std::string_view::npos)
            return fail(at, 1,
                        "expected a header field ('Name: value') or a blank line, found " +
                            shownLine(*line));
        const std::string_view key = line->substr(0, colon);
        const std::string_view value = line->substr(colon + 2);
        const int valueColumn = columnOf(*line, colon + 2);
        int field = 0;
        while (field < kFieldCount && kFieldNames[field] != key) ++field;
        if (field == kFieldCount)
            return fail(at, 1,
                        "unknown header field " + shownLine(key) +
                            ": expected White, Black, Theme, Date, First, Vela, Result or Seed");
        if (field == kSeed && !withSeed)
            return fail(at, 1,
                        "the header field 'Seed' is not one of a file of format 1 (it comes with "
                        "'Quillon game 2')");
        if (seenAt[field])
            return fail(at, 1,
                        "the header field '" + std::string(key) + "' is given twice (also line " +
                            std::to_string(seenAt[field]) + ")");
        seenAt[field] = at;
        switch (field) {
            case kWhite:
            case kBlack:
            case kTheme: {
                std::size_t errorAt = 0;
                std::string error;
                std::optional<std::string> v = unquote(value, errorAt, error);
                // errorAt counts from the start of the value, so the value's own offset is added
                // before the column is worked out. An unquoted name after "White: " has errorAt 0
                // and is reported at column 8.
                if (!v) return fail(at, columnOf(*line, colon + 2 + errorAt), error);
                (field == kWhite   ? file.whiteName
                 : field == kBlack ? file.blackName
                                   : file.theme) = std::move(*v);
                break;
            }
            case kDate:
                if (!validDate(value))
                    return fail(at, valueColumn,
                                "expected a UTC date such as 2024-05-01T12:34:56Z, found " +
                                    shownLine(value));
                file.date = std::string(value);
                break;
            case kFirst:
            case kVela: {
                // "none" passes for First at this point; whether that is allowed depends on the
                // turns, which are not parsed yet.
                const int colour = colourOf(value);
                if (colour < 0)
                    return fail(at, valueColumn,
                                "expected white, black or none, found " + shownLine(value));
                (field == kFirst ? first : vela) = colour;
                break;
            }
            case kSeed: {
                uint64_t seed = 0;
                const auto [end, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), seed);
                // from_chars reports a number above the range through ec and stops at the first
                // character that does not fit. The test on `end` therefore refuses "12x", which
                // would otherwise be read as 12.
                if (value.empty() || ec != std::errc() || end != value.data() + value.size())
                    return fail(at, valueColumn,
                                "expected the seed as a whole number from 0 to "
                                "18446744073709551615, found " +
                                    shownLine(value));
                file.seed = seed;
                break;
            }
            case kResult: {
                const std::optional<GameResult> r = resultOf(value);
                if (!r)
                    return fail(at, valueColumn,
                                "expected a result ('white wins', 'black gives up', 'white times "
                                "out', 'draw agreed', 'draw', ...) or 'unfinished', found " +
                                    shownLine(value));
                result = *r;
                break;
            }
        }
    }
    // Missing fields are reported at the blank line, the place where the header turned out to be
    // incomplete.
    const int blank = lines.number();
    for (int field = 0; field < kFieldCount; ++field)
        if (!seenAt[field] && (field != kSeed || withSeed))
            return fail(blank, 1,
                        "missing the header field '" + std::string(kFieldNames[field]) + "'");

    // blank + 1 is the line of the file on which the move text begins.
    Parsed<GameRecord> moves =
        parseMoveText(lines.rest(), MoveTextSetup{first, static_cast<uint32_t>(vela), blank + 1});
    if (!moves) return moves.error();
    file.game = std::move(moves.value());
    // A game without turns may have no first player, but once there are turns someone must have
    // opened.
    if (first == 0 && !file.game.turns.empty())
        return fail(seenAt[kFirst], 1,
                    "expected the first player (white or black): the game has turns");
    // The result stands in the file twice, in the header and in the move text. A difference is
    // refused rather than settled in favour of one of them.
    if (!(file.game.result == result))
        return fail(seenAt[kResult], 1,
                    "the header's result '" + resultText(result) +
                        "' differs from the moves' result '" + resultText(file.game.result) + "'");
    return file;
}
