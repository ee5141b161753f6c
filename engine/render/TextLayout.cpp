#include "engine/render/TextLayout.h"

#include <algorithm>

#include "engine/render/TextMarkup.h"

namespace engine {
namespace {

struct Token {
    std::string text;
    Color color;
    bool bold = false;
    enum Kind { Word, Space, Newline } kind = Word;
};

std::vector<Token> tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> out;
    for (const auto& run : runs) {
        std::size_t i = 0;
        const std::string& s = run.text;
        while (i < s.size()) {
            Token t;
            t.color = run.color;
            t.bold = run.bold;
            if (s[i] == '\n') {
                t.kind = Token::Newline;
                ++i;
            } else if (s[i] == '\r') {
                ++i;
                continue;
            } else if (s[i] == ' ' || s[i] == '\t') {
                t.kind = Token::Space;
                std::size_t j = i;
                while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
                t.text.assign(j - i, ' ');
                i = j;
            } else {
                std::size_t j = i;
                while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r')
                    ++j;
                t.text = s.substr(i, j - i);
                i = j;
            }
            out.push_back(std::move(t));
        }
    }
    return out;
}

// Length in bytes of the UTF-8 sequence starting with byte c.
std::size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

class LineBreaker {
public:
    LineBreaker(const TextMetrics& m, int wrap) : m_(m), wrap_(wrap) { lines_.emplace_back(); }

    void add(const Token& t) {
        if (t.kind == Token::Newline) {
            newLine();
            return;
        }
        const int w = width(t.text, t.bold);
        if (t.kind == Token::Space) {
            // Spaces that a wrap carried over would indent the next line.
            if (wrap_ > 0 && current().runs.empty() && lines_.size() > 1) return;
            place(t.text, t, w);
            return;
        }
        if (wrap_ > 0 && !current().runs.empty() && widthWith(t.text, t) > wrap_) newLine();
        if (wrap_ > 0 && w > wrap_) {
            // A word wider than the label is broken between characters rather
            // than cut off.
            std::string chunk;
            std::size_t i = 0;
            while (i < t.text.size()) {
                const std::size_t n = utf8Length(static_cast<unsigned char>(t.text[i]));
                const std::string next = chunk + t.text.substr(i, n);
                if (!chunk.empty() && current().width + width(next, t.bold) > wrap_) {
                    place(chunk, t, width(chunk, t.bold));
                    lines_.emplace_back();
                    chunk = t.text.substr(i, n);
                } else {
                    chunk = next;
                }
                i += n;
            }
            if (!chunk.empty()) place(chunk, t, width(chunk, t.bold));
            return;
        }
        place(t.text, t, w);
    }

    std::vector<TextLine> finish() {
        trimTrailingSpaces(current());
        // Words were measured one by one; a run measured whole can be a pixel
        // or two wider (kerning, rounding), so each line is measured again
        // from its merged runs.
        for (auto& line : lines_) {
            int x = 0;
            for (auto& run : line.runs) {
                run.x = x;
                run.width = width(run.text, run.bold);
                x += run.width;
            }
            line.width = x;
        }
        return std::move(lines_);
    }

private:
    TextLine& current() { return lines_.back(); }
    int width(const std::string& s, bool bold) const { return s.empty() ? 0 : m_.width(s, bold); }

    // The current line's width with `piece` added in t's weight, measured as
    // finish() will measure it: run by run, each whole. The sum of the words
    // measured one by one can come out several pixels short of that (each
    // rounds on its own), and a break decided on it lets a line run past the
    // wrap width.
    int widthWith(const std::string& piece, const Token& t) const {
        const TextLine& line = lines_.back();
        int x = 0;
        for (std::size_t i = 0; i < line.runs.size(); ++i) {
            const GlyphRun& r = line.runs[i];
            if (i + 1 == line.runs.size() && r.color == t.color && r.bold == t.bold)
                return x + width(r.text + piece, r.bold);
            x += width(r.text, r.bold);
        }
        return x + width(piece, t.bold);
    }

    void newLine() {
        trimTrailingSpaces(current());
        lines_.emplace_back();
    }

    void place(const std::string& piece, const Token& t, int w) {
        TextLine& line = current();
        if (!line.runs.empty() && line.runs.back().color == t.color &&
            line.runs.back().bold == t.bold) {
            line.runs.back().text += piece;
            line.runs.back().width += w;
        } else {
            line.runs.push_back({piece, t.color, t.bold, line.width, w});
        }
        line.width += w;
    }

    void trimTrailingSpaces(TextLine& line) {
        while (!line.runs.empty()) {
            GlyphRun& r = line.runs.back();
            std::size_t n = r.text.size();
            while (n > 0 && r.text[n - 1] == ' ') --n;
            if (n == r.text.size()) break;
            r.text.resize(n);
            const int newW = width(r.text, r.bold);
            line.width -= r.width - newW;
            r.width = newW;
            if (!r.text.empty()) break;
            line.runs.pop_back();
        }
    }

    const TextMetrics& m_;
    const int wrap_;
    std::vector<TextLine> lines_;
};

}  // namespace

TextLayout layoutText(std::string_view text, const TextStyle& style, const TextMetrics& metrics) {
    const std::vector<TextRun> runs =
        style.markup ? parseMarkup(text, style.color, style.bold)
                     : std::vector<TextRun>{{std::string(text), style.color, style.bold}};
    LineBreaker breaker(metrics, style.wrapWidth);
    for (const Token& t : tokenize(runs)) breaker.add(t);

    TextLayout out;
    out.lines = breaker.finish();
    const int skip = metrics.lineSkip();
    out.height = std::max(metrics.height(), skip * static_cast<int>(out.lines.size()));
    for (const auto& l : out.lines) out.width = std::max(out.width, l.width);
    int y = 0;
    for (auto& line : out.lines) {
        if (style.align == TextAlign::Center) line.x = (out.width - line.width) / 2;
        if (style.align == TextAlign::Right) line.x = out.width - line.width;
        line.y = y;
        y += skip;
    }
    return out;
}

}  // namespace engine
