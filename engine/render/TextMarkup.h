#pragma once
// The rich-text markup of the game's own labels: <color=#RRGGBBAA>...</color>
// (or #RRGGBB) and <b>...</b>, nestable, and <lt> for a literal '<'. Anything
// that is not a well-formed tag of these kinds is shown literally; closing
// tags without an opener are dropped. Markup is for text the game writes:
// text from people or the network is shown plain, or put inside markup only
// through escapeMarkup().
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Geometry.h"

namespace engine {

struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits marked-up text into runs of one colour and weight; adjacent runs of
// the same style are merged. Text outside any colour tag takes baseColor.
std::vector<TextRun> parseMarkup(std::string_view text, Color baseColor, bool baseBold = false);

// The text without its tags, as shown.
std::string stripMarkup(std::string_view text);

// Text that reads back exactly as given inside markup: every '<' becomes
// <lt>, so no tag can be formed from it.
std::string escapeMarkup(std::string_view text);

}  // namespace engine
