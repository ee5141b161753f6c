/*
 * Decodes UTF-8 and finds where a text cursor may stand, using byte offsets throughout. decode()
 * reads one code point and next() joins code points into what a reader sees as one character;
 * stepping, counting and word search build on next(), so a change to its rules moves them all.
 * previous() and snap() walk from the start of the string, because joins depend on what came
 * before, and so cost more the further in they are asked.
 */
#include "engine/ui/Utf8.h"

namespace engine::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kJoiner = 0x200D;

// Code points that belong to the character before them.
bool extendsPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) ||    // combining diacritical marks
           (c >= 0x0483 && c <= 0x0489) ||    // Cyrillic combining marks
           (c >= 0x0591 && c <= 0x05BD) ||    // Hebrew points
           (c >= 0x064B && c <= 0x065F) ||    // Arabic vowel marks
           (c >= 0x1AB0 && c <= 0x1AFF) ||    // combining marks extended
           (c >= 0x1DC0 && c <= 0x1DFF) ||    // combining marks supplement
           c == 0x200C || c == kJoiner ||     // non-joiner, joiner
           (c >= 0x20D0 && c <= 0x20FF) ||    // combining marks for symbols
           (c >= 0xFE00 && c <= 0xFE0F) ||    // variation selectors
           (c >= 0xFE20 && c <= 0xFE2F) ||    // combining half marks
           (c >= 0x1F3FB && c <= 0x1F3FF) ||  // skin tones
           (c >= 0xE0020 && c <= 0xE007F) ||  // tag characters (flag sequences)
           (c >= 0xE0100 && c <= 0xE01EF);    // variation selectors supplement
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

char32_t decode(std::string_view s, std::size_t i, std::size_t* length) {
    auto fail = [&] {
        // Consuming a single byte lets the caller resume at the next one: E2 82 41 gives two
        // replacements and then 'A'.
        if (length) *length = 1;
        return kReplacement;
    };
    if (i >= s.size()) {
        // Length 0 occurs only here, which tells the end of the text from a real zero character,
        // whose length is 1.
        if (length) *length = 0;
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t c;
    if (b0 < 0x80) {
        if (length) *length = 1;
        return b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        // C0 and C1 are not accepted as lead bytes, since they could only begin an overlong form.
        n = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
    } else {
        return fail();
    }
    if (i + n > s.size()) return fail();
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(b)) return fail();
        // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 41 = 233, which is é.
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return fail();
    if (length) *length = n;
    return c;
}

std::size_t next(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    std::size_t len = 0;
    char32_t c = decode(s, i, &len);
    i += len;
    // Regional indicators pair up into one flag.
    const bool flag = c >= 0x1F1E6 && c <= 0x1F1FF;
    // At most one more indicator is taken, so four in a row make two flags.
    if (flag && i < s.size()) {
        const char32_t d = decode(s, i, &len);
        if (d >= 0x1F1E6 && d <= 0x1F1FF) i += len;
    }
    while (i < s.size()) {
        const char32_t d = decode(s, i, &len);
        if (extendsPrevious(d)) {
            i += len;
            // The joiner itself counts as an extension, so it is remembered here and the next pass
            // takes whatever follows it. Two four-byte emoji around a three-byte joiner thus form
            // one character of 11 bytes.
            c = d;
        } else if (c == kJoiner) {
            i += len;  // the joined part, with its own marks
            c = d;
        } else {
            break;
        }
    }
    return i;
}

std::size_t previous(std::string_view s, std::size_t i) {
    i = std::min(i, s.size());
    std::size_t at = 0, before = 0;
    while (at < i) {
        // Trails one character behind, so an offset inside a character gives that character's
        // start: in "aé", offset 2 gives 1. Offset 0 gives 0.
        before = at;
        at = next(s, at);
    }
    return before;
}

std::size_t snap(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    std::size_t at = 0;
    // The loop ends because i is below s.size() here and next() goes on to reach it.
    for (std::size_t n = next(s, at); n <= i; n = next(s, at)) at = n;
    return at;
}

bool isBoundary(std::string_view s, std::size_t i) {
    return i <= s.size() && snap(s, i) == i;
}

std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = next(s, i)) ++n;
    return n;
}

std::size_t advance(std::string_view s, std::size_t from, std::size_t n) {
    std::size_t i = from;
    // Stops at the end of the text if n is too large. The start is not snapped, so it should
    // already be a boundary.
    for (; n > 0 && i < s.size(); --n) i = next(s, i);
    return i;
}

// Beyond ASCII, whatever is not excluded counts as a word character, so accented letters, other
// scripts and emoji join words.
bool isWordCharacter(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
    if (c >= 0xA0 && c <= 0xBF) return c == 0xAA || c == 0xB5 || c == 0xBA;  // ª µ º
    if (c == 0xD7 || c == 0xF7) return false;                                // × ÷
    if (c >= 0x2000 && c <= 0x206F) return false;  // spaces, dashes, quotes
    if (c == 0x3000 || c == kReplacement) return false;
    return true;
}

namespace {
bool wordAfter(std::string_view s, std::size_t i) {
    return i < s.size() && isWordCharacter(decode(s, i));
}
bool wordBefore(std::string_view s, std::size_t i) {
    // Judges the preceding character by its first code point, so a letter followed by combining
    // marks still counts as a letter.
    return i > 0 && isWordCharacter(decode(s, previous(s, i)));
}
}  // namespace

std::size_t wordStart(std::string_view s, std::size_t i) {
    // Passes the gap first and then the word: in "ab  cd", offset 4 skips both spaces and ends at
    // 0.
    i = snap(s, i);
    while (i > 0 && !wordBefore(s, i)) i = previous(s, i);
    while (i > 0 && wordBefore(s, i)) i = previous(s, i);
    return i;
}

std::size_t wordEnd(std::string_view s, std::size_t i) {
    // Mirrors wordStart(): in "ab  cd", offset 2 skips the spaces and ends at 6.
    i = snap(s, i);
    while (i < s.size() && !wordAfter(s, i)) i = next(s, i);
    while (i < s.size() && wordAfter(s, i)) i = next(s, i);
    return i;
}

std::pair<std::size_t, std::size_t> wordAt(std::string_view s, std::size_t i) {
    i = snap(s, i);
    // On a word's edge the word wins over the spaces beside it.
    const bool word = wordAfter(s, i) || wordBefore(s, i);
    std::size_t a = i, b = i;
    // Both ends grow while the neighbour is of the same kind as the start. In "ab  cd", offset 2
    // touches a word and gives {0, 2}; offset 3 lies between the spaces and gives {2, 4}.
    auto same = [&](std::size_t at, bool after) {
        return (after ? wordAfter(s, at) : wordBefore(s, at)) == word;
    };
    while (a > 0 && same(a, false)) a = previous(s, a);
    while (b < s.size() && same(b, true)) b = next(s, b);
    return {a, b};
}

std::string oneLine(std::string_view s, bool lineBreaksToSpaces) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 0;
        const char32_t c = decode(s, i, &len);
        // A genuine U+FFFD in the text is three bytes long and is kept; length 1 marks a bad byte,
        // which is dropped.
        const bool malformed = c == kReplacement && len == 1;
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;  // a Windows line break is one break
            continue;
        }
        if (!malformed) {
            // Tabs are treated like line breaks: without lineBreaksToSpaces, "a\tb" becomes "ab".
            if (c == '\n' || c == '\r' || c == '\t') {
                if (lineBreaksToSpaces) out += ' ';
            } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) {
                // Copies the source bytes, so nothing has to be encoded again.
                out.append(s.substr(i, len));
            }
        }
        i += len;
    }
    return out;
}

}  // namespace engine::utf8
