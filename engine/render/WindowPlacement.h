#pragma once
// Where the game's window opens and how small it may get, worked out from the
// displays' usable areas (without panels and docks) in SDL's screen
// coordinates. Free of SDL so the arithmetic is tested with a table.
//
// First run: the largest 16:9 window that fits 80% of the usable area of the
// primary display, centred on it. Later runs: the remembered size and
// position, the size kept between the minimum and the usable area of the
// display it lands on, and the position kept only while a good piece of the
// window is on some display (monitors get unplugged); otherwise centred.
#include <optional>
#include <vector>

namespace engine {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct DisplayArea {
    ScreenRect usable;
    // Screen coordinates per interface point: 1 where the system scales for
    // us, 2 on a doubled screen that counts in pixels.
    float scale = 1.0f;
};

struct WindowPlacement {
    ScreenRect rect;
    int minWidth = 0;
    int minHeight = 0;
    int display = 0;  // index into the displays given
};

// The smallest window, in interface points.
inline constexpr int kMinWindowWidth = 640;
inline constexpr int kMinWindowHeight = 360;

// displays: the primary first; none at all gives a 1280 x 720 window at 0, 0.
WindowPlacement placeWindow(const std::vector<DisplayArea>& displays,
                            const std::optional<ScreenRect>& remembered);

}  // namespace engine
