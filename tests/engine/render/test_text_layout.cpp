/*
 * Checks layoutText against lines, runs and sizes worked out by hand, using metrics in which each
 * width is simple arithmetic. A table row gives a text, a wrap width, an alignment and a markup
 * flag, and one parameterised test compares the returned layout with the row, piece by piece. A
 * separate test swaps in fractional advances, where word widths do not add up to the width of the
 * line, to show that the wrap limit still holds there.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// Every character 10 pixels wide (12 in bold), lines 20 high, 24 apart: the
// expected positions can be worked out by hand.
class GridMetrics final : public TextMetrics {
public:
    int width(std::string_view s, bool bold) const override {
        int chars = 0;
        for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
        return chars * (bold ? 12 : 10);
    }
    int height() const override { return 20; }
    int lineSkip() const override { return 24; }
};

struct PlacedRun {
    std::string text;
    bool bold;
    int x;  // in the label: line offset + run offset
};
struct Case {
    const char* name;
    std::string text;
    int wrap;
    TextAlign align;
    bool markup;
    // An empty inner list is a line without runs, which still takes up its 24 pixels of height.
    std::vector<std::vector<PlacedRun>> lines;
    int width, height;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public ::testing::TestWithParam<Case> {};

TEST_P(Layout, LinesRunsAndSize) {
    const Case& c = GetParam();
    TextStyle style;
    style.wrapWidth = c.wrap;
    style.align = c.align;
    style.markup = c.markup;
    const TextLayout got = layoutText(c.text, style, GridMetrics());
    // Stops the test on a mismatch, because the loop below indexes got.lines by the expected
    // count.
    ASSERT_EQ(got.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const TextLine& line = got.lines[i];
        EXPECT_EQ(line.y, static_cast<int>(i) * 24) << "line " << i;
        ASSERT_EQ(line.runs.size(), c.lines[i].size()) << "line " << i;
        // The right edge of the runs so far. Runs must start at 0 and touch, so the shift from
        // alignment has to be in line.x: for the centred "ab" line.x is 10 and r.x is 0.
        int end = 0;
        for (std::size_t j = 0; j < c.lines[i].size(); ++j) {
            const GlyphRun& r = line.runs[j];
            const PlacedRun& want = c.lines[i][j];
            EXPECT_EQ(r.text, want.text) << "line " << i;
            EXPECT_EQ(r.bold, want.bold) << r.text;
            EXPECT_EQ(line.x + r.x, want.x) << r.text;
            EXPECT_EQ(r.width, GridMetrics().width(r.text, r.bold)) << r.text;
            EXPECT_EQ(r.x, end) << "runs follow each other: " << r.text;
            end = r.x + r.width;
        }
        EXPECT_EQ(line.width, end);
        // A wrap of 0 means no limit, so there is nothing to compare the line width with.
        if (c.wrap > 0) {
            EXPECT_LE(line.width, c.wrap) << "line " << i;
        }
    }
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
}

const TextAlign L = TextAlign::Left, C = TextAlign::Center, R = TextAlign::Right;

// "one two" is 7 characters, 70 wide, and fits in 75, while adding " three" makes 130. The label's
// width is that of its widest line, 70 here, not the wrap width. In the markup row "Moi:" takes 4
// x 12 = 48 and " salut" 6 x 10 = 60, together 108. With no wrap, lines are aligned within the
// widest one: "ab" beside "abcd" leaves 20 free, all of it on the left when right-aligned.
INSTANTIATE_TEST_SUITE_P(
    TextLayout, Layout,
    ::testing::Values(
        Case{"one line", "one two three", 0, L, false, {{{"one two three", false, 0}}}, 130, 24},
        Case{"wraps between words, the space at the break dropped",
             "one two three",
             75,
             L,
             false,
             {{{"one two", false, 0}}, {{"three", false, 0}}},
             70,
             48},
        Case{"spaces carried over a break do not indent the next line",
             "aaa    bbb",
             40,
             L,
             false,
             {{{"aaa", false, 0}}, {{"bbb", false, 0}}},
             30,
             48},
        Case{"a word wider than the label is broken between characters",
             "abcdefghij",
             35,
             L,
             false,
             {{{"abc", false, 0}}, {{"def", false, 0}}, {{"ghi", false, 0}}, {{"j", false, 0}}},
             30,
             96},
        Case{"broken between whole UTF-8 characters",
             "\u00e9\u00e9\u00e9\u00e9",
             25,
             L,
             false,
             {{{"\u00e9\u00e9", false, 0}}, {{"\u00e9\u00e9", false, 0}}},
             20,
             48},
        Case{"markup gives runs of one weight",
             "<b>Moi:</b> salut",
             0,
             L,
             true,
             {{{"Moi:", true, 0}, {" salut", false, 48}}},
             108,
             24},
        Case{"without markup the tags are text",
             "<b>x</b>",
             0,
             L,
             false,
             {{{"<b>x</b>", false, 0}}},
             80,
             24},
        Case{"centred lines",
             "ab\nabcd",
             0,
             C,
             false,
             {{{"ab", false, 10}}, {{"abcd", false, 0}}},
             40,
             48},
        Case{"right-aligned lines",
             "ab\nabcd",
             0,
             R,
             false,
             {{{"ab", false, 20}}, {{"abcd", false, 0}}},
             40,
             48},
        Case{"blank lines keep their height", "\n\n", 0, L, false, {{}, {}, {}}, 0, 72},
        Case{"nothing at all is one empty line", "", 0, L, false, {{}}, 0, 24}));

// A font whose advances are fractional: a piece's width is rounded down, so
// words measured one by one add up to less than the same words together.
class FractionalMetrics final : public TextMetrics {
public:
    // One character gives 7 (from 7.5) but seven give 52 (from 52.5), where seven pieces of 7 add
    // up to 49. Bytes are counted here, which is enough for the ASCII text below.
    int width(std::string_view s, bool) const override {
        return static_cast<int>(static_cast<double>(s.size()) * 7.5);
    }
    int height() const override { return 20; }
    int lineSkip() const override { return 24; }
};

TEST(TextLayoutWrap, LinesStayWithinTheWrapWhenWordsAloneMeasureNarrower) {
    TextStyle style;
    style.wrapWidth = 50;  // "a a a a" is 49 word by word but 52 whole
    const TextLayout got = layoutText("a a a a a a a a", style, FractionalMetrics());
    std::string words;
    for (const TextLine& line : got.lines) {
        EXPECT_LE(line.width, style.wrapWidth);
        // Each break drops its space, so putting one back between runs rebuilds the text. This
        // counts on plain text giving one run per line.
        for (const GlyphRun& r : line.runs) words += (words.empty() ? "" : " ") + r.text;
    }
    EXPECT_EQ(words, "a a a a a a a a") << "nothing lost at the breaks";
    EXPECT_LE(got.width, style.wrapWidth);
}

}  // namespace
