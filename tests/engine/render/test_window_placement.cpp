/*
 * Checks placeWindow, which turns the known displays and an optional remembered rectangle into a
 * window rectangle, a minimum size and a display index. One parameterised test compares all of
 * these with a table row. The rows go from a first run with nothing remembered, through rectangles
 * that are kept, grown, cut or centred again, to damaged values and an empty display list.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/render/WindowPlacement.h"

using namespace engine;

namespace {

struct Case {
    const char* name;
    // Areas left for windows, each with its scale. The origin need not be 0,0: a panel at the top
    // starts the area at y 32, and a second screen starts at x 1920. The list may be empty, which
    // gives 1280x720 at 0,0.
    std::vector<DisplayArea> displays;
    // No value means a first run. A size that is not positive, such as 0 by -5, gives the same
    // result as no value.
    std::optional<ScreenRect> remembered;
    // Position and size are both exact, so rounding matters. In the panel row 80% of 1048 is 838,
    // which holds 93 whole steps of 9, giving 1488x837. The free height is 1048 - 837 = 211, half
    // of it rounds down to 105, and adding the panel's 32 gives y 137.
    ScreenRect want;
    // 640x360 times the scale of the chosen display: 960x540 at 1.5 and 1280x720 at 2. On a
    // display too small for that it shrinks with the window, to 480x270 on a 480x320 screen.
    int minWidth, minHeight;
    // Index into displays of the screen the window goes on; 0 as well when the list is empty.
    int display;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public ::testing::TestWithParam<Case> {};

TEST_P(Placement, SizeMinimumAndPosition) {
    const Case& c = GetParam();
    const WindowPlacement p = placeWindow(c.displays, c.remembered);
    // The message spells the rectangle out as x,y wxh, so that a failing row can be read without a
    // printer for ScreenRect.
    EXPECT_EQ(p.rect, c.want) << p.rect.x << "," << p.rect.y << " " << p.rect.w << "x" << p.rect.h;
    EXPECT_EQ(p.minWidth, c.minWidth);
    EXPECT_EQ(p.minHeight, c.minHeight);
    EXPECT_EQ(p.display, c.display);
    // A rule across the whole table, whatever the row expects: the window is never smaller than
    // the minimum reported with it. This holds on tiny screens because the minimum shrinks there
    // too.
    EXPECT_GE(p.rect.w, p.minWidth);
    EXPECT_GE(p.rect.h, p.minHeight);
}

const DisplayArea kFullHd{{0, 0, 1920, 1080}, 1.0f};

// On a first run 80% of 1920x1080 is 1536x864, and half of the space left over gives 192,108. A
// remembered size survives even when its position does not: 1280x720 from a lost screen is centred
// at 320,180. At 1900,1000 just 20 by 80 pixels would show, too little to keep the position. In
// the INT_MAX rows x + w or y + h does not fit in an int, so a plain sum would overflow, which is
// undefined for signed integers.
INSTANTIATE_TEST_SUITE_P(
    WindowPlacement, Placement,
    ::testing::Values(Case{"first run: 16:9 in 80% of the screen, centred",
                           {kFullHd},
                           std::nullopt,
                           {192, 108, 1536, 864},
                           640,
                           360,
                           0},
                      Case{"a panel at the top is not room: centred in what is left",
                           {{{0, 32, 1920, 1048}, 1.0f}},
                           std::nullopt,
                           {216, 137, 1488, 837},
                           640,
                           360,
                           0},
                      Case{"a portrait screen: bounded by its width",
                           {{{0, 0, 1080, 1920}, 1.0f}},
                           std::nullopt,
                           {108, 717, 864, 486},
                           640,
                           360,
                           0},
                      Case{"a doubled screen counting in pixels: twice the minimum",
                           {{{0, 0, 3840, 2160}, 2.0f}},
                           std::nullopt,
                           {384, 216, 3072, 1728},
                           1280,
                           720,
                           0},
                      Case{"80% of a small screen is the minimum",
                           {{{0, 0, 800, 480}, 1.0f}},
                           std::nullopt,
                           {80, 60, 640, 360},
                           640,
                           360,
                           0},
                      Case{"a screen smaller than the minimum: the largest 16:9 there is",
                           {{{0, 0, 480, 320}, 1.0f}},
                           std::nullopt,
                           {0, 25, 480, 270},
                           480,
                           270,
                           0},
                      Case{"remembered and on screen: kept",
                           {kFullHd},
                           ScreenRect{100, 50, 1000, 600},
                           {100, 50, 1000, 600},
                           640,
                           360,
                           0},
                      Case{"remembered smaller than the minimum: grown to it",
                           {kFullHd},
                           ScreenRect{100, 50, 300, 200},
                           {100, 50, 640, 360},
                           640,
                           360,
                           0},
                      Case{"remembered from a larger screen: cut to this one",
                           {kFullHd},
                           ScreenRect{0, 0, 5000, 3000},
                           {0, 0, 1920, 1080},
                           640,
                           360,
                           0},
                      Case{"remembered on a screen that is gone: centred on the primary",
                           {kFullHd},
                           ScreenRect{3000, 200, 1280, 720},
                           {320, 180, 1280, 720},
                           640,
                           360,
                           0},
                      Case{"hanging off the corner with only a sliver visible: centred",
                           {kFullHd},
                           ScreenRect{1900, 1000, 1280, 720},
                           {320, 180, 1280, 720},
                           640,
                           360,
                           0},
                      Case{"remembered on the second screen: kept there, with its minimum",
                           {kFullHd, {{1920, 0, 2560, 1440}, 1.5f}},
                           ScreenRect{2200, 100, 1600, 900},
                           {2200, 100, 1600, 900},
                           960,
                           540,
                           1},
                      // A hand-edited or damaged settings file: the far edge of
                      // the window lies past the largest coordinate there is.
                      Case{"remembered at the far right of the coordinates: centred",
                           {kFullHd},
                           ScreenRect{INT_MAX - 50, 100, 1000, 600},
                           {460, 240, 1000, 600},
                           640,
                           360,
                           0},
                      Case{"remembered at the far bottom of the coordinates: centred",
                           {kFullHd},
                           ScreenRect{100, INT_MAX - 10, 1000, 600},
                           {460, 240, 1000, 600},
                           640,
                           360,
                           0},
                      Case{"a damaged remembered size counts as none",
                           {kFullHd},
                           ScreenRect{10, 10, 0, -5},
                           {192, 108, 1536, 864},
                           640,
                           360,
                           0},
                      Case{"no display known", {}, std::nullopt, {0, 0, 1280, 720}, 640, 360, 0}));

}  // namespace
