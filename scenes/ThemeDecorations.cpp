/*
 * Keeps one constant table of pictures per theme and turns the chosen table into image objects
 * under a canvas. Objects are created in table order, so a later entry draws over an earlier one.
 */
#include "scenes/ThemeDecorations.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "scenes/UiKit.h"

using engine::GameObject;

namespace {

// White's free place: x 0 to 280, y 0 to 530; black's: x 1640 to 1920, y 550
// to 1080 (the layout test holds every one off every control).
constexpr std::array<ThemeDecoration, 2> kOldPaper{{
    {"oldpaper_inkwell", 60, 330, 170, 164},
    {"oldpaper_quill", 1650, 575, 260, 476},
}};
constexpr std::array<ThemeDecoration, 4> kSweetCandy{{
    {"sweetcandy_lollipop", 16, 56, 248, 308},
    {"sweetcandy_gumball", 120, 400, 110, 114},
    {"sweetcandy_mint", 1730, 748, 184, 264},
    {"sweetcandy_gumball", 1665, 590, 110, 114},
}};
// A turned picture reaches outside its listed box: the olive leaf, 230 x 117 turned 60 degrees
// about (150, 280.5), spans about y 152 to 409. Check that extent against the free place when
// changing an entry.
constexpr std::array<ThemeDecoration, 7> kMicrocosmos{{
    {"microcosmos_leaf_olive", 35, 222, 230, 117, 60},
    {"microcosmos_leaf_ochre", 40, 419, 200, 102, 10},
    {"microcosmos_pebbles", 180, 20, 98, 74},
    {"microcosmos_leaf_rust", 1675, 632, 230, 117, -70},
    {"microcosmos_leaf_moss", 1670, 906, 230, 117, 30},
    {"microcosmos_pebbles", 1660, 1000, 98, 74},
    {"microcosmos_grass", 1716, 916, 204, 164},
}};

}  // namespace

// The match is exact, capitals included. The span views a static table, so callers may keep it.
std::span<const ThemeDecoration> themeDecorations(const std::string& theme) {
    if (theme == "OLDPAPER") return kOldPaper;
    if (theme == "SWEETCANDY") return kSweetCandy;
    if (theme == "MICROCOSMOS") return kMicrocosmos;
    return {};
}

GameObject& addThemeDecorations(GameObject& canvas, const std::string& theme) {
    GameObject& area = GameObject::create("Decorations", &canvas);
    area.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, 0}, {1920, 1080});
    for (const ThemeDecoration& d : themeDecorations(theme)) {
        // The sprite name doubles as the object name, so both gumballs share one.
        GameObject& o = uikit::box(d.sprite, area, d.x, d.y, d.w, d.h, d.turn);
        auto& img = o.addComponent<engine::Image>();
        img.sprite = d.sprite;
        img.raycastTarget = false;
    }
    return area;
}
