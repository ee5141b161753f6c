#pragma once
// Character positions in UTF-8 text, for editing. A position is a byte
// offset; a character is what a person sees as one (a letter with its
// combining accents, an emoji with its modifiers and joined parts), so the
// caret moves over "e" + U+0301 in one step and never stops inside it.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace engine::utf8 {

// The code point at byte i and its length in bytes; a malformed sequence
// reads as U+FFFD of one byte.
char32_t decode(std::string_view s, std::size_t i, std::size_t* length = nullptr);

// The start of the character after the one starting at i (s.size() at the end).
std::size_t next(std::string_view s, std::size_t i);
// The start of the character before position i (0 at the start).
std::size_t previous(std::string_view s, std::size_t i);
// The nearest character start at or before i.
std::size_t snap(std::string_view s, std::size_t i);
bool isBoundary(std::string_view s, std::size_t i);
std::size_t characterCount(std::string_view s);
// The position after the first n characters (s.size() when there are fewer).
std::size_t advance(std::string_view s, std::size_t from, std::size_t n);

// Letters, digits and anything beyond ASCII that is no space or punctuation.
bool isWordCharacter(char32_t c);
// The start of the word at or before i (over the spaces before it), and the
// end of the word at or after i.
std::size_t wordStart(std::string_view s, std::size_t i);
std::size_t wordEnd(std::string_view s, std::size_t i);
// The word around i, or the run of spaces and punctuation when i is in one.
std::pair<std::size_t, std::size_t> wordAt(std::string_view s, std::size_t i);

// Text for a one-line field: malformed bytes and control characters dropped;
// with lineBreaksToSpaces, line breaks and tabs become one space each (pasted
// text) instead of being dropped (typed text).
std::string oneLine(std::string_view s, bool lineBreaksToSpaces);

}  // namespace engine::utf8
