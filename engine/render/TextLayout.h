#pragma once
// Where the words of a label go: markup read into styled runs, runs broken
// into lines at the wrap width (a word wider than the label broken between
// characters), each line placed by the alignment, and the label's size. Pure
// arithmetic over a font's measurements, so it is tested with any metrics and
// no surface; TextCache blits the result.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Geometry.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    int pixelSize = 32;
    Color color;
    bool bold = false;
    TextAlign align = TextAlign::Left;
    int wrapWidth = 0;    // pixels; 0 keeps each line whole
    bool markup = false;  // read <color=...> and <b> (the game's own text only)
};

// The measurements of one font size, regular and bold.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int width(std::string_view utf8, bool bold) const = 0;
    virtual int height() const = 0;    // of one line's glyphs
    virtual int lineSkip() const = 0;  // from one baseline to the next
};

// A piece of one line in one colour and weight, at x from the line's start.
struct GlyphRun {
    std::string text;
    Color color;
    bool bold = false;
    int x = 0;
    int width = 0;
    friend bool operator==(const GlyphRun&, const GlyphRun&) = default;
};

struct TextLine {
    std::vector<GlyphRun> runs;
    int x = 0;  // where the alignment puts the line in the label
    int y = 0;
    int width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;  // at least one
    int width = 0;
    int height = 0;
};

TextLayout layoutText(std::string_view text, const TextStyle& style, const TextMetrics& metrics);

}  // namespace engine
