/*
 * Exercises CSVReader from raw bytes to finished fields. A parameterized table pairs input text
 * with the records expected from it; separate tests cover an unclosed quote, line reading, UTF-8
 * decoding and random noise. Whole inputs go through readAll, which loops on ReadCSV until it
 * returns null and only then asks whether the text ended inside quotes. ReadCSV hands out a
 * pointer to one list that every reader refills, so a record has to be copied before the next
 * read. wellFormed is a second, independent UTF-8 check against which the decoder is measured.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "localization/CSVReader.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// The iterator pair converts each char to uint8_t, so '\xE9', negative where char is signed,
// arrives as 0xE9.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Copies each record as it comes, because the next ReadCSV overwrites the list behind the pointer.
Records readAll(const std::string& text, bool* endedInQuotes = nullptr) {
    CSVReader reader(bytesOf(text));
    Records out;
    while (const std::vector<std::string>* r = reader.ReadCSV()) {
        out.push_back(*r);
        // The inputs here hold a handful of records at most, so leaving with 101 turns a hang into
        // a failed comparison.
        if (out.size() > 100) break;  // a reader that stops advancing
    }
    if (endedInQuotes) *endedInQuotes = reader.endedInQuotes();
    return out;
}

// U+FFFD in UTF-8. The cases below expect one per byte for sequences that can never be valid (C0
// AF gives two), but a single one for a correct sequence cut short (E2 82 gives one).
const std::string kReplacement = "\xEF\xBF\xBD";

struct RecordCase {
    const char* name;
    std::string text;
    Records expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase; failures then show the case name.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordReading : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordReading, GivesTheFieldsOfEachRecord) {
    const RecordCase& c = GetParam();
    // Starts as true so that the check for false also proves readAll stored an answer.
    bool open = true;
    EXPECT_EQ(readAll(c.text, &open), c.expected);
    EXPECT_FALSE(open);
}

// Case names become test names, so they must be unique and use only letters and digits. A hex
// escape takes in every hex digit after it, which is why "\x01" and the "c" that follows are
// separate literals. For quoting, take k,"a""": the first quote opens the field, the next two give
// one quote character, the last closes it, leaving a".
INSTANTIATE_TEST_SUITE_P(
    TrickyRecords, RecordReading,
    ::testing::Values(
        RecordCase{"Plain", "KEY,Fr,En\nk,a,b\n", {{"KEY", "Fr", "En"}, {"k", "a", "b"}}},
        RecordCase{"NoFinalLineEnd", "k,a", {{"k", "a"}}},
        RecordCase{"SpacesKept", "k, a ,b \n", {{"k", " a ", "b "}}},
        RecordCase{"QuotedMiddleFieldWithComma", "k,\"a, b\",c\n", {{"k", "a, b", "c"}}},
        RecordCase{"DoubledQuotes", "k,\"say \"\"hi\"\"\",c\n", {{"k", "say \"hi\"", "c"}}},
        RecordCase{"DoubledQuoteEndsTheField", "k,\"a\"\"\"\n", {{"k", "a\""}}},
        RecordCase{"OnlyADoubledQuote", "k,\"\"\"\"\n", {{"k", "\""}}},
        RecordCase{"TrailingCommaOpensNoField", "a,b,\n", {{"a", "b"}}},
        RecordCase{"TrailingCommaAfterQuotedField", "a,\"b\",\n", {{"a", "b"}}},
        RecordCase{"EmptyMiddleField", "a,,b\n", {{"a", "", "b"}}},
        RecordCase{"EmptyQuotedFields", "a,\"\",\"\"\n", {{"a", "", ""}}},
        RecordCase{"CrLfLineEnds", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        RecordCase{"CrLineEnds", "a\rb\r", {{"a"}, {"b"}}},
        RecordCase{"BlankLinesAndControlBytesBetweenRecords",
                   "\n\n\t a,b\n\r\n\x01"
                   "c\n\n",
                   {{" a", "b"}, {"c"}}},
        RecordCase{"BackslashNIsALineFeed", "k,one\\ntwo\n", {{"k", "one\ntwo"}}},
        RecordCase{"BackslashNInQuotes", "k,\"a\\nb, c\"\n", {{"k", "a\nb, c"}}},
        RecordCase{
            "QuoteInsideUnquotedFieldDropsWhatCameBefore", "k,ab\"cd\",e\n", {{"k", "cd", "e"}}},
        RecordCase{"TextAfterAClosingQuoteIsDropped",
                   "k,\"a\"x,b\nl,\"c\"yz\n",
                   {{"k", "a", "b"}, {"l", "c"}}},
        RecordCase{"QuotedFieldAcrossLinesKeepsEveryCharacter",
                   "k,\"first\nsecond\",x\nnext,y\n",
                   {{"k", "first\nsecond", "x"}, {"next", "y"}}},
        RecordCase{"QuotedFieldAcrossCrLfLinesHasOneLineFeedPerBreak",
                   "k,\"first\r\nsecond\r\nthird\"\r\nn,y\r\n",
                   {{"k", "first\nsecond\nthird"}, {"n", "y"}}},
        RecordCase{"QuotedFieldKeepsItsEmptyLines", "k,\"a\n\nb\"\n", {{"k", "a\n\nb"}}},
        RecordCase{"QuotedFieldOpenedAtALineEnd", "k,\"\nrest\",z\n", {{"k", "\nrest", "z"}}},
        RecordCase{"CommaAndDoubledQuoteOnAContinuationLine",
                   "k,\"a\nb, \"\"c\"\"\",d\n",
                   {{"k", "a\nb, \"c\"", "d"}}},
        RecordCase{
            "ByteOrderMarkIsNotText", "\xEF\xBB\xBFKEY,En\nk,v\n", {{"KEY", "En"}, {"k", "v"}}},
        RecordCase{"ValidUtf8Kept",
                   "k,caf\xC3\xA9 \xE2\x80\xAF! \xF0\x9F\x98\x80\n",
                   {{"k", "caf\xC3\xA9 \xE2\x80\xAF! \xF0\x9F\x98\x80"}}},
        RecordCase{"Latin1ByteReplaced", "k,caf\xE9,x\n", {{"k", "caf" + kReplacement, "x"}}},
        RecordCase{
            "OverlongAndSurrogateReplaced",
            "k,\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80\n",
            {{"k", kReplacement + kReplacement + "|" + kReplacement + kReplacement + kReplacement +
                       "|" + kReplacement + kReplacement + kReplacement + kReplacement}}},
        RecordCase{"TruncatedSequenceBeforeTheLineEnd",
                   "k,\xE2\x82\nl,\xF0\x9F\x98\n",
                   {{"k", kReplacement}, {"l", kReplacement}}},
        RecordCase{"EmptyInput", "", {}}, RecordCase{"OnlyLineEnds", "\n\r\n\r", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CSVReader, AQuoteLeftOpenToTheEndLosesOnlyItsRecordAndSaysSo) {
    bool open = false;
    EXPECT_EQ(readAll("a,b\nk,\"open\nmore\n", &open), (Records{{"a", "b"}}));
    EXPECT_TRUE(open);
    // Here the input stops right after the line break, with no text on the continuation line.
    EXPECT_EQ(readAll("a,b\nk,\"open\r\n", &open), (Records{{"a", "b"}}));
    EXPECT_TRUE(open);
}

TEST(CSVReader, RecordsShareOneFieldList) {
    CSVReader first(bytesOf("a,b\n"));
    CSVReader second(bytesOf("c\n"));
    const std::vector<std::string>* r1 = first.ReadCSV();
    ASSERT_NE(r1, nullptr);
    // A copy, since the second reader's ReadCSV replaces the contents r1 points to.
    const std::vector<std::string> kept = *r1;
    const std::vector<std::string>* r2 = second.ReadCSV();
    EXPECT_EQ(r1, r2) << "one list for every reader";
    EXPECT_EQ(*r2, std::vector<std::string>{"c"});
    EXPECT_EQ(kept, (std::vector<std::string>{"a", "b"}));
    // Only the list is shared; each reader keeps its own position, and this one has used up its
    // single record.
    EXPECT_EQ(first.ReadCSV(), nullptr);
}

TEST(CSVReader, ReadLineStopsAtEitherLineEnd) {
    // With false, every line end closes a line: CR after "a", then LF, then LF again, which gives
    // two empty lines before "b".
    CSVReader keep(bytesOf("a\r\n\nb"));
    EXPECT_EQ(keep.ReadLine(false), "a");
    EXPECT_EQ(keep.ReadLine(false), "") << "the LF of CR LF reads as a line";
    EXPECT_EQ(keep.ReadLine(false), "");
    EXPECT_TRUE(keep.canRead());
    EXPECT_EQ(keep.ReadLine(false), "b");
    EXPECT_FALSE(keep.canRead());
    EXPECT_EQ(keep.ReadLine(false), std::nullopt);

    // With true, line ends and control bytes ahead of a line are skipped. The literal is split
    // because "b" is a hex digit and would join the \x02 escape.
    CSVReader skip(
        bytesOf("a\r\n\n\x02"
                "b\r\n\n"));
    EXPECT_EQ(skip.ReadLine(true), "a");
    EXPECT_EQ(skip.ReadLine(true), "b");
    // canRead tells that bytes remain, not that another line does: the next call finds only CR LF
    // LF and returns nothing.
    EXPECT_TRUE(skip.canRead()) << "line ends remain";
    EXPECT_EQ(skip.ReadLine(true), std::nullopt);
    EXPECT_EQ(skip.offset(), 9) << "set to the length at the end";
    EXPECT_FALSE(skip.canRead());

    CSVReader empty({});
    EXPECT_FALSE(empty.canRead());
    EXPECT_EQ(empty.ReadLine(true), std::nullopt);
    EXPECT_EQ(empty.ReadCSV(), nullptr);
}

// Well-formed UTF-8 by the definition: shortest form, no surrogates, at most
// U+10FFFF.
bool wellFormed(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 110 is 6, 1110 is 14, 11110 is 30. Continuation bytes
        // and 0xF8 upwards fall through to 0.
        const int len = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
        // Must come before the inner loop, which reads up to len bytes from i.
        if (len == 0 || i + len > s.size()) return false;
        // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. C0 AF decodes to 0x2F, below
        // 0x80, so it is overlong.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

TEST(CSVReader, DecodedTextIsAlwaysWellFormedAndKeepsValidText) {
    // Every lead byte before a spread of second bytes, then a continuation
    // byte and a plain one.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; b += 3) {
            const std::string in{static_cast<char>(a), static_cast<char>(b), '\xA9', 'z'};
            const std::string out = CSVReader::decodeUtf8(in);
            ASSERT_TRUE(wellFormed(out)) << a << " " << b;
            // Only valid input has to come back unchanged, for instance 41 C3 A9 7A.
            if (wellFormed(in)) {
                EXPECT_EQ(out, in) << a << " " << b;
            }
            // Holds even when a sequence is still waiting for bytes: F0 90 A9 lacks its fourth
            // when 'z' arrives.
            EXPECT_EQ(out.back(), 'z') << "a plain byte is never swallowed";
        }
    }
}

TEST(CSVReader, AnyBytesEndAfterAtMostOneRecordPerByteWithWellFormedFields) {
    // Table-like noise: separators, quotes, line ends, backslash-n and broken
    // UTF-8. Every record read must consume input, so a reader that stalls
    // (and would hang the loader) fails here.
    const char alphabet[] = {',', '"', '"', '\r',   '\n',   '\\',
                             'n', 'a', ' ', '\xC3', '\xA9', '\xFF'};
    // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        CSVReader reader(bytesOf(text));
        std::size_t records = 0;
        std::int32_t last = reader.offset();
        while (const std::vector<std::string>* r = reader.ReadCSV()) {
            // A strictly rising offset rules out an endless loop and bounds the record count by
            // the text's length.
            ASSERT_GT(reader.offset(), last) << "no progress on: " << text;
            last = reader.offset();
            ASSERT_LE(++records, text.size()) << text;
            for (const std::string& field : *r) ASSERT_TRUE(wellFormed(field)) << text;
        }
        // A null record has to mean that the input is used up, not that reading stopped early.
        EXPECT_FALSE(reader.canRead()) << text;
    }
}

}  // namespace
