#include "engine/render/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// In 64 bits: a remembered rectangle comes from the settings file, where an
// edge past the largest int is a mere typo away.
std::int64_t overlapArea(const ScreenRect& a, const ScreenRect& b) {
    using L = std::int64_t;
    const L w = std::min(L{a.x} + a.w, L{b.x} + b.w) - std::max(L{a.x}, L{b.x});
    const L h = std::min(L{a.y} + a.h, L{b.y} + b.h) - std::max(L{a.y}, L{b.y});
    return w > 0 && h > 0 ? w * h : 0;
}

ScreenRect centred(const ScreenRect& area, int w, int h) {
    return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

// The largest 16:9 size (whole multiples of 16 x 9, so the ratio is exact)
// inside w x h.
void fit16by9(int w, int h, int& outW, int& outH) {
    const int k = std::max(1, std::min(w / 16, h / 9));
    outW = 16 * k;
    outH = 9 * k;
}

}  // namespace

WindowPlacement placeWindow(const std::vector<DisplayArea>& displays,
                            const std::optional<ScreenRect>& remembered) {
    WindowPlacement out;
    if (displays.empty()) {
        out.rect = {0, 0, 1280, 720};
        out.minWidth = kMinWindowWidth;
        out.minHeight = kMinWindowHeight;
        return out;
    }
    const bool usable = remembered && remembered->w > 0 && remembered->h > 0;
    // The display the window is mostly on; the primary when on none.
    if (usable) {
        std::int64_t best = 0;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            const std::int64_t a = overlapArea(*remembered, displays[i].usable);
            if (a > best) {
                best = a;
                out.display = static_cast<int>(i);
            }
        }
    }
    const DisplayArea& d = displays[static_cast<std::size_t>(out.display)];
    const ScreenRect& area = d.usable;
    const float scale = std::max(1.0f, d.scale);
    // The minimum never exceeds the screen: on a tiny one it is the largest
    // 16:9 size there is.
    int minW = static_cast<int>(std::lround(kMinWindowWidth * scale));
    int minH = static_cast<int>(std::lround(kMinWindowHeight * scale));
    if (minW > area.w || minH > area.h) fit16by9(area.w, area.h, minW, minH);
    out.minWidth = minW;
    out.minHeight = minH;

    if (!usable) {
        int w = 0, h = 0;
        fit16by9(area.w * 4 / 5, area.h * 4 / 5, w, h);
        w = std::max(w, minW);
        h = std::max(h, minH);
        out.rect = centred(area, w, h);
        return out;
    }
    const int w = std::clamp(remembered->w, minW, std::max(minW, area.w));
    const int h = std::clamp(remembered->h, minH, std::max(minH, area.h));
    const ScreenRect at{remembered->x, remembered->y, w, h};
    // A piece the size of the minimum window's title bar and a bit more must
    // be reachable with the pointer for the position to be kept.
    const int need = std::min(w, static_cast<int>(std::lround(96 * scale))) *
                     std::min(h, static_cast<int>(std::lround(48 * scale)));
    bool visible = false;
    for (const DisplayArea& other : displays) visible |= overlapArea(at, other.usable) >= need;
    out.rect = visible ? at : centred(area, w, h);
    return out;
}

}  // namespace engine
