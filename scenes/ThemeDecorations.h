#pragma once
// The pictures a theme sets around its board (an inkwell and a quill, sweets,
// leaves and pebbles), each one a picture of its own laid out on the
// 1920 x 1080 reference area with the players' controls, in the two places
// the controls leave free: the upper half of white's side strip and the
// lower half of black's. So none sits under or between controls at any
// window shape; an open move list covers them.
#include <span>
#include <string>

namespace engine {
class GameObject;
}

struct ThemeDecoration {
    const char* sprite;
    float x, y, w, h;   // reference units, top-left corner, y down
    float turn = 0.0f;  // degrees, counter-clockwise, about the centre
};

// The theme's decorations, in drawing order; none for an unknown theme.
std::span<const ThemeDecoration> themeDecorations(const std::string& theme);

// A reference area under `canvas` named "Decorations" holding the theme's
// pictures, which take no touches.
engine::GameObject& addThemeDecorations(engine::GameObject& canvas, const std::string& theme);
