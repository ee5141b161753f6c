#include "profiles/LowerCase.h"

#include <cstdint>

namespace {

// The small letter of a capital in the ranges we handle; the code itself
// otherwise.
char32_t lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // Latin Extended-A pairs capitals and small letters, capital first, in two
    // runs whose parity differs; U+0130 (dotted I) and U+0138 (kra) stand alone.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {  // every code handled here is below U+0800
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string lowerCased(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            appendUtf8(out, lower(b));
            continue;
        }
        // Two-byte sequences hold every capital we lower; longer ones are copied.
        if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
            (static_cast<std::uint8_t>(utf8[i + 1]) & 0xC0) == 0x80) {
            const char32_t c = (char32_t(b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            if (c >= 0x80) {  // an overlong form is not a letter; keep its bytes
                appendUtf8(out, lower(c));
                ++i;
                continue;
            }
        }
        out += utf8[i];
    }
    return out;
}
