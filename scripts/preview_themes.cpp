// Draws the board themes' pictures through the engine's own sprite cache and
// SVG rasteriser on a headless frame, so what these sheets show is what a
// player sees: a browser or another renderer draws features the game drops.
//
// preview_themes THEMES_DIR OUT_DIR
//   OUT_DIR/<THEME>_game.png   background and board at 1500 x 900, the opening
//                              position after white's first move: the point left,
//                              its trail, both lines waiting for the capture
//                              choice, a drag's rubber band
//   OUT_DIR/<THEME>_parts.png  every pawn at play size and at 40 px, both marks
//                              around both default pawns, stacked and diagonal
//                              trails, a rubber band
//   OUT_DIR/miniatures.png     the set-up screen's theme miniatures
//   OUT_DIR/timings.txt        raster time of every picture at its sheet size
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Display.h"
#include "engine/render/Graphics.h"
#include "engine/render/SpriteCache.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Rect;

namespace {

constexpr int kSheetW = 1920;
constexpr int kSheetH = 1080;
constexpr int kBoardW = 1500;
constexpr int kBoardH = 900;
constexpr int kBoardX = (kSheetW - kBoardW) / 2;
constexpr int kBoardY = (kSheetH - kBoardH) / 2;
constexpr double kScale = kBoardW / 1000.0;  // board units to sheet pixels
constexpr int kCell = 150;                   // one point's square on the sheet
constexpr double kTrailRatio = 3.444508;

int failures = 0;
std::ofstream timings;
std::vector<fs::path> folders;

// A sheet is a headless frame of the engine, drawing pictures by name
// through the sprite cache, as the game's scenes do.
class Sheet {
public:
    Sheet(int w, int h) : display_(engine::Display::createHeadless(w, h)), g_(*display_) {
        for (const auto& f : folders) g_.sprites().addSearchFolder(f);
        g_.clear({96, 96, 96, 255});
    }

    void fill(int x, int y, int w, int h, Color c) {
        g_.fillRect({float(x), float(y), float(w), float(h)}, c);
    }

    // Draws the picture at w x h with its centre at (cx, cy), turned
    // clockwise by degrees about that centre, at the given opacity.
    void draw(const std::string& name, double cx, double cy, int w, int h, double degrees = 0,
              std::uint8_t alpha = 255) {
        if (g_.sprites().isMissing(name)) {
            std::fprintf(stderr, "missing picture %s\n", name.c_str());
            ++failures;
        }
        const int before = g_.sprites().rasterisedCount();
        const auto start = std::chrono::steady_clock::now();
        const engine::TextureRef t = g_.sprites().get(name, w, h);
        if (g_.sprites().rasterisedCount() != before) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            timings << name << " " << w << "x" << h << " " << ms << " ms\n";
        }
        const Rect dst{float(cx - w / 2.0), float(cy - h / 2.0), float(w), float(h)};
        g_.drawTexture(t, dst, {255, 255, 255, alpha}, float(degrees));
    }

    void save(const fs::path& path) {
        if (!display_->savePng(path.string())) ++failures;
    }

private:
    std::unique_ptr<engine::Display> display_;
    engine::Graphics g_;
};

double pointX(double col) {
    return kBoardX + (100 + 100 * col) * kScale;
}
double pointY(double row) {
    return kBoardY + (100 + 100 * row) * kScale;
}

// Black pawns are drawn turned half a turn, as the game shows them to the
// player on the far side of a shared device.
void pawn(Sheet& s, const std::string& name, double col, double row, bool black, int size = kCell) {
    s.draw(name, pointX(col), pointY(row), size, size, black ? 180 : 0);
}

// One step's trail leaving (col, row) at teta degrees (counter-clockwise from
// east), with as many stacked copies as the step's phase asks for.
void trail(Sheet& s, const std::string& t, double col, double row, int teta, int copies) {
    const bool diagonal = teta % 90 != 0;
    const double k = diagonal ? 0.65 : 1.0;
    const int w = int(std::lround(kCell * kTrailRatio * 0.45 * k));
    const int h = int(std::lround(kCell * 0.5 * k));
    for (int i = 0; i < copies; ++i) s.draw(t + "_trail", pointX(col), pointY(row), w, h, -teta);
}

void beads(Sheet& s, const std::string& t, double c0, double r0, double c1, double r1) {
    for (int k = 0; k < 8; ++k) {
        const double c = c0 + (c1 - c0) * k / 8.0;
        const double r = r0 + (r1 - r0) * k / 8.0;
        s.draw(t + "_bead", pointX(c), pointY(r), kCell / 2, kCell / 2);
    }
}

std::vector<std::string> pawnNames(const std::string& t) {
    static const std::map<std::string, std::vector<std::string>> names = {
        {"simplewood", {"maple", "ebony", "walnut", "cherry", "ash", "olive"}},
        {"microcosmos", {"pebble", "ladybird", "leaf", "acorn", "snail", "clover"}},
        {"oldpaper", {"redseal", "inkseal", "goldseal", "greenseal", "compass", "quill"}},
        {"sweetcandy", {"mint", "cherry", "lemon", "blueberry", "licorice", "marshmallow"}},
    };
    std::vector<std::string> out;
    for (const auto& n : names.at(t)) out.push_back(t + "_pawn_" + n);
    return out;
}

void gameSheet(const std::string& theme, const std::string& t, const fs::path& out) {
    Sheet s(kSheetW, kSheetH);
    s.draw(t + "_background", kSheetW / 2.0, kSheetH / 2.0, kSheetW, kSheetH);
    s.draw(t + "_board", kBoardX + kBoardW / 2.0, kBoardY + kBoardH / 2.0, kBoardW, kBoardH);
    const auto names = pawnNames(t);
    // White has just moved from (5, 2) to the centre; both candidate lines
    // wait for the capture choice.
    const char* row2 = "WBWBW.BWB";
    s.draw(t + "_dirty", pointX(5), pointY(2), kCell, kCell);
    trail(s, t, 5, 2, 180, 1);
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 9; ++col) {
            const char c = row < 2 ? 'B' : row > 2 ? 'W' : row2[col];
            if (c == '.') continue;
            const bool waiting = row == 2 && (col == 3 || col == 6);
            if (waiting) s.draw(t + "_waiting", pointX(col), pointY(row), kCell, kCell);
            pawn(s, names[c == 'B' ? 1 : 0], col, row, c == 'B');
        }
    }
    // A drag from (4, 2) towards the north-east, the pawn under the finger.
    beads(s, t, 4, 2, 4.55, 1.45);
    pawn(s, names[0], 4.55, 1.45, false);
    s.save(out / (theme + "_game.png"));
}

void partsSheet(const std::string& theme, const std::string& t, const fs::path& out) {
    Sheet s(kSheetW, kSheetH);
    s.draw(t + "_background", kSheetW / 2.0, kSheetH / 2.0, kSheetW, kSheetH);
    s.draw(t + "_board", kBoardX + kBoardW / 2.0, kBoardY + kBoardH / 2.0, kBoardW, kBoardH);
    const auto names = pawnNames(t);
    for (int i = 0; i < 6; ++i) {
        pawn(s, names[i], i, 0, false);
        // 40 px pawns (the picture's box is a little wider than the pawn).
        pawn(s, names[i], i - 0.2, 1, false, 48);
        pawn(s, names[i], i + 0.2, 1, true, 48);
    }
    // Both marks on and around both default pawns.
    s.draw(t + "_waiting", pointX(6), pointY(0), kCell, kCell);
    pawn(s, names[0], 6, 0, false);
    s.draw(t + "_waiting", pointX(7), pointY(0), kCell, kCell);
    pawn(s, names[1], 7, 0, true);
    s.draw(t + "_waiting", pointX(8), pointY(0), kCell, kCell);
    s.draw(t + "_dirty", pointX(8), pointY(1), kCell, kCell);
    s.draw(t + "_dirty", pointX(7), pointY(1), kCell, kCell);
    // A capture chain: phases 1, 2 (diagonal), 3, 4.
    trail(s, t, 0, 2, 0, 1);
    trail(s, t, 1, 2, 315, 2);
    trail(s, t, 2, 3, 0, 3);
    trail(s, t, 3, 3, 90, 3);
    trail(s, t, 5, 2, 45, 1);
    trail(s, t, 6, 2, 225, 1);
    trail(s, t, 8, 2, 270, 2);
    beads(s, t, 5, 4, 6.7, 3.4);
    pawn(s, names[1], 6.7, 3.4, true);
    beads(s, t, 1, 4, 0.3, 3.3);
    pawn(s, names[0], 0.3, 3.3, false);
    s.save(out / (theme + "_parts.png"));
}

void miniatureSheet(const fs::path& out) {
    Sheet s(2 * 340 + 20, 3 * 200 + 20);
    s.fill(0, 0, 700, 620, {236, 232, 224, 255});
    const char* names[] = {"SIMPLEWOOD", "MICROCOSMOS", "OLDPAPER", "SWEETCANDY", "boardMore"};
    for (int i = 0; i < 5; ++i) {
        const int col = i % 2, row = i / 2;
        s.draw(names[i], 20 + col * 340 + 160, 20 + row * 200 + 90, 320, 180);
    }
    // Two of them again at half size, as a small screen shows them.
    s.draw("SIMPLEWOOD", 360 + 80, 420 + 45, 160, 90);
    s.draw("SWEETCANDY", 540 + 80, 420 + 45, 160, 90);
    s.save(out / "miniatures.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THEMES_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path themes = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out);
    timings.open(out / "timings.txt");
    // The game searches every theme folder for every name, and the themes
    // folder itself for the "more themes" picture.
    folders.push_back(themes);
    for (const auto& entry : fs::directory_iterator(themes))
        if (entry.is_directory()) folders.push_back(entry.path());
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(themes))
        if (entry.path().extension() == ".svg") ++pictures;
    for (const std::string theme : {"SIMPLEWOOD", "MICROCOSMOS", "OLDPAPER", "SWEETCANDY"}) {
        std::string t = theme;
        for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        gameSheet(theme, t, out);
        partsSheet(theme, t, out);
    }
    miniatureSheet(out);
    std::printf("%d pictures, %d failures; sheets in %s\n", pictures, failures,
                out.string().c_str());
    return failures == 0 ? 0 : 1;
}
