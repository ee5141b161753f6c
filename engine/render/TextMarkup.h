#pragma once
// The rich-text markup of labels: <color=#RRGGBBAA>...</color> (or #RRGGBB)
// and <b>...</b>, nestable. Anything that is not a well-formed tag of these two
// kinds is shown literally, so chat text typed by a person can never break the
// label. Closing tags without an opener are dropped.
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

}  // namespace engine
