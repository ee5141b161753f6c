/*
 * Checks how the utf8 functions divide bytes into characters, code points, words and single lines.
 * Positions are byte offsets throughout, and one character may span several code points. The first
 * test holds stepping forwards, stepping back, counting, snapping and boundary checks to the same
 * list of edges, so these functions have to agree with one another. The others cover decoding,
 * word limits and the filter for one-line text, with malformed bytes among the inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Utf8.h"

using namespace engine;

namespace {
// Every character start from the beginning to the end, walking forwards.
std::vector<std::size_t> edges(const std::string& s) {
    // Offset 0 is an edge even of an empty string, which gives {0}. The loop ends only because
    // next() returns a larger offset each time, also on broken bytes.
    std::vector<std::size_t> out{0};
    for (std::size_t i = 0; i < s.size();) out.push_back(i = utf8::next(s, i));
    return out;
}
}  // namespace

TEST(Utf8, CharactersAreWhatAPersonSeesAsOne) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::size_t> edges;
    } cases[] = {
        {"ASCII", "ab", {0, 1, 2}},
        {"precomposed e acute", "f\u00e9e", {0, 1, 3, 4}},
        {"Malagasy o circumflex", "t\u00f4", {0, 1, 3}},
        {"e with a combining acute", "e\u0301a", {0, 3, 4}},
        {"two combining marks", "a\u0302\u0323b", {0, 5, 6}},
        {"emoji with skin tone", "\U0001F44D\U0001F3FDx", {0, 8, 9}},
        {"joined family", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 18, 19}},
        {"two flags", "\U0001F1F2\U0001F1EC\U0001F1EB\U0001F1F7", {0, 8, 16}},
        {"text variation selector", "\u2764\uFE0Fa", {0, 6, 7}},
        {"a lone continuation byte", "a\x80z", {0, 1, 2, 3}},
        {"a cut sequence", "a\xC3", {0, 1, 2}},
        {"an overlong slash", "\xC0\xAF", {0, 1, 2}},
        {"a surrogate", "\xED\xA0\x80", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edges(c.text), c.edges);
        // The list holds both the start and the end, so it is one longer than the number of
        // characters: "ab" has edges 0, 1, 2 and two characters.
        EXPECT_EQ(utf8::characterCount(c.text), c.edges.size() - 1);
        // Walking back visits the same edges.
        std::vector<std::size_t> back{c.text.size()};
        // Offsets are found from the end downwards, so each goes in at the front to leave the list
        // ascending like c.edges.
        for (std::size_t i = c.text.size(); i > 0;)
            back.insert(back.begin(), i = utf8::previous(c.text, i));
        EXPECT_EQ(back, c.edges);
        // Any byte inside a character snaps back to its start.
        for (std::size_t i = 0; i <= c.text.size(); ++i) {
            // The range includes i == size(), which is an edge itself and so has to snap to
            // itself.
            const std::size_t s = utf8::snap(c.text, i);
            EXPECT_LE(s, i);
            EXPECT_TRUE(std::find(c.edges.begin(), c.edges.end(), s) != c.edges.end()) << i;
            EXPECT_EQ(utf8::isBoundary(c.text, i),
                      std::find(c.edges.begin(), c.edges.end(), i) != c.edges.end())
                << i;
        }
    }
}

TEST(Utf8, DecodesAndRejectsMalformedSequences) {
    std::size_t n = 0;
    EXPECT_EQ(utf8::decode("\u00f4", 0, &n), U'\u00f4');
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(utf8::decode("\U0001F600", 0, &n), U'\U0001F600');
    EXPECT_EQ(n, 4u);
    // In order: a lead byte with nothing after it, one followed by a plain "(", an overlong form,
    // a value above U+10FFFF, and a byte UTF-8 does not use. Taking one byte only means that the
    // "(" is still read afterwards.
    for (const char* bad : {"\xC3", "\xC3(", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_EQ(utf8::decode(bad, 0, &n), U'\uFFFD') << bad;
        EXPECT_EQ(n, 1u) << "a broken sequence is skipped one byte at a time";
    }
}

TEST(Utf8, WordsStopAtSpacesAndPunctuationButNotAtAccents) {
    const std::string s = "Manao ah\u00f4ana, Rak\u00f4to?";  // "Manao ahôana, Rakôto?"
    // Byte offsets, not character counts: each ô takes two bytes, so the first word runs from 6 to
    // 13 although it has six letters. The final "?" is at 22 and size() is 23.
    const std::size_t ahoana = 6, comma = 13, rakoto = 15, end = s.size() - 1;
    struct Case {
        std::size_t at;
        std::size_t start, finish;
    } cases[] = {
        {0, 0, 5},
        {2, 0, 5},
        {5, 0, comma},        // at a word's end: back to its start, on to the next one's end
        {6, 0, comma},        // at a word's start: back to the word before
        {9, ahoana, comma},   // inside the ô: as from its start
        {10, ahoana, comma},  // past the ô
        {14, ahoana, end},    // in ", ": back over the punctuation, on over the next word
        {s.size(), rakoto, s.size()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::wordStart(s, c.at), c.start) << c.at;
        EXPECT_EQ(utf8::wordEnd(s, c.at), c.finish) << c.at;
    }
    EXPECT_EQ(utf8::wordAt(s, 10), (std::pair<std::size_t, std::size_t>{ahoana, comma}));
    EXPECT_EQ(utf8::wordAt(s, comma), (std::pair<std::size_t, std::size_t>{ahoana, comma}))
        << "at a word's edge the word wins";
    EXPECT_EQ(utf8::wordAt(s, 14), (std::pair<std::size_t, std::size_t>{comma, rakoto}))
        << "between words: the punctuation and spaces";
    // The accent fills bytes 4 and 5 after the plain e at 3, so the word ends at 6, where the
    // space is.
    const std::string combining = "cafe\u0301 noir";
    EXPECT_EQ(utf8::wordEnd(combining, 0), 6u) << "the combining accent belongs to the word";
}

TEST(Utf8, OneLineTextKeepsOnlyPrintableCharacters) {
    struct Case {
        std::string in;
        bool breaksToSpaces;
        std::string out;
    } cases[] = {
        {"Rakoto", false, "Rakoto"},
        {"a\nb", false, "ab"},
        {"a\nb", true, "a b"},
        {"a\r\nb\tc", true, "a b c"},
        {"a\x01\x1b[31mb\x7f", true, "a[31mb"},
        {"\u00e9\xC3\u0085z", true, "\u00e9z"},  // a cut sequence and a C1 control
        {"\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},  // a real U+FFFD stays
    };
    // The tables pin two details: "\r\n" becomes one space, not two, and only the escape byte of
    // "\x1b[31m" goes while its printable tail stays. decode() gives U+FFFD for a broken byte as
    // well as for a real one, so the value alone cannot tell them apart; the length can.
    for (const auto& c : cases) EXPECT_EQ(utf8::oneLine(c.in, c.breaksToSpaces), c.out) << c.in;
}
