/*
 * Reads the label markup in one forward pass. scan() walks the text, asks readTag() about each '<'
 * and hands out literal pieces and tags in order through two callbacks. parseMarkup() turns these
 * into styled runs, while stripMarkup() keeps only the pieces, so both agree on what counts as a
 * tag. escapeMarkup() is the inverse for plain text and relies on scan() giving "<lt>" back as a
 * literal '<'.
 */
#include "engine/render/TextMarkup.h"

#include <cctype>
#include <optional>

namespace engine {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> parseHexColor(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    // Alpha stays 255 when only six digits are given: "#FF8000" becomes 255, 128, 0, 255.
    std::uint8_t v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i + 1]);
        const int lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Color{v[0], v[1], v[2], v[3]};
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

enum class TagKind { None, ColorOpen, ColorClose, BoldOpen, BoldClose, LessThan };

struct Tag {
    TagKind kind = TagKind::None;
    Color color;
    std::size_t length = 0;
};

// Recognises a tag starting at text[pos] == '<'.
Tag readTag(std::string_view text, std::size_t pos) {
    // The nearest '>' ends the candidate, even past another '<'. In "a < b <b>" the first '<'
    // gives the body " b <b", which matches nothing; scan() then steps on by one character and
    // still finds the real tag.
    const std::size_t end = text.find('>', pos);
    if (end == std::string_view::npos) return {};
    const std::string_view body = text.substr(pos + 1, end - pos - 1);
    Tag tag;
    // Counts both brackets, so scan() lands just after the '>': 3 for "<b>".
    tag.length = end - pos + 1;
    if (equalsNoCase(body, "b")) {
        tag.kind = TagKind::BoldOpen;
    } else if (equalsNoCase(body, "lt")) {
        tag.kind = TagKind::LessThan;
    } else if (equalsNoCase(body, "/b")) {
        tag.kind = TagKind::BoldClose;
    } else if (equalsNoCase(body, "/color")) {
        tag.kind = TagKind::ColorClose;
    } else if (body.size() > 6 && equalsNoCase(body.substr(0, 6), "color=")) {
        std::string_view value = body.substr(6);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const auto c = parseHexColor(value);
        // A colour that can't be read makes the whole tag literal text.
        if (!c) return {};
        tag.kind = TagKind::ColorOpen;
        tag.color = *c;
    } else {
        return {};
    }
    return tag;
}

template <class OnText, class OnTag>
void scan(std::string_view text, OnText onText, OnTag onTag) {
    std::size_t i = 0;
    std::size_t literalStart = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const Tag tag = readTag(text, i);
            if (tag.kind != TagKind::None) {
                // Text before the tag must go out first, while the old style still applies. For
                // "a<b>c", "a" is handed out at i = 1, then the tag, and literalStart moves to 4.
                if (i > literalStart) onText(text.substr(literalStart, i - literalStart));
                // Goes out as finished text and is not scanned again, so "<lt>b>" shows "<b>" and
                // opens nothing.
                if (tag.kind == TagKind::LessThan)
                    onText("<");
                else
                    onTag(tag);
                i += tag.length;
                literalStart = i;
                continue;
            }
        }
        ++i;
    }
    if (i > literalStart) onText(text.substr(literalStart, i - literalStart));
}

}  // namespace

std::vector<TextRun> parseMarkup(std::string_view text, Color baseColor, bool baseBold) {
    std::vector<TextRun> runs;
    // A stack, so closing a colour returns to the one around it. The base colour at the bottom is
    // never popped, which keeps back() valid.
    std::vector<Color> colors{baseColor};
    // A depth rather than a flag: in "<b><b>x</b>y</b>" the y is still bold. It never falls below
    // the base depth, so a stray closing tag can't turn off a bold base style.
    int boldDepth = baseBold ? 1 : 0;
    const int baseBoldDepth = boldDepth;
    scan(
        text,
        [&](std::string_view piece) {
            const Color c = colors.back();
            const bool b = boldDepth > 0;
            // Compares styles, not tags, so "a<b></b>c" becomes the single run "ac" and "a<lt>b"
            // the single run "a<b".
            if (!runs.empty() && runs.back().color == c && runs.back().bold == b)
                runs.back().text.append(piece);
            else
                runs.push_back({std::string(piece), c, b});
        },
        [&](const Tag& tag) {
            switch (tag.kind) {
                case TagKind::ColorOpen:
                    colors.push_back(tag.color);
                    break;
                case TagKind::ColorClose:
                    if (colors.size() > 1) colors.pop_back();
                    break;
                case TagKind::BoldOpen:
                    ++boldDepth;
                    break;
                case TagKind::BoldClose:
                    if (boldDepth > baseBoldDepth) --boldDepth;
                    break;
                // scan() passes neither kind to this callback; they are listed to complete the
                // switch.
                case TagKind::None:
                case TagKind::LessThan:
                    break;
            }
        });
    return runs;
}

std::string stripMarkup(std::string_view text) {
    std::string out;
    scan(
        text, [&](std::string_view piece) { out.append(piece); }, [](const Tag&) {});
    return out;
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Only '<' can start a tag, so '>' stays as it is: "<b>" becomes "<lt>b>".
        if (c == '<')
            out += "<lt>";
        else
            out += c;
    }
    return out;
}

}  // namespace engine
