#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Display.h"
#include "engine/render/Graphics.h"
#include "engine/render/TextMarkup.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(Markup, ParsesColourAndBoldRuns) {
    const Color base{1, 2, 3, 255};
    const Color amber{0xC4, 0x7A, 0x2F, 0xFF};
    const Color grey{0x80, 0x80, 0x80, 0xFF};
    struct Case {
        const char* text;
        std::vector<TextRun> want;
    } cases[] = {
        {"plain", {{"plain", base, false}}},
        {"<color=#C47A2FFF> <b>Moi:</b></color>\nsalut\n",
         {{" ", amber, false}, {"Moi:", amber, true}, {"\nsalut\n", base, false}}},
        {"<color=#808080ff>system</color>", {{"system", grey, false}}},
        {"<color=#808080>six digits</color>", {{"six digits", grey, false}}},
        {"a<b>b<b>c</b>d</b>e", {{"a", base, false}, {"bcd", base, true}, {"e", base, false}}},
        // Not tags: shown as typed.
        {"1 < 2 and <i>x</i>", {{"1 < 2 and <i>x</i>", base, false}}},
        {"<color=#12>bad</color>", {{"<color=#12>bad", base, false}}},
        {"<color=#GG0000FF>x", {{"<color=#GG0000FF>x", base, false}}},
        {"unclosed <b", {{"unclosed <b", base, false}}},
        // Closers without openers are dropped, never pop the base style.
        {"</color></b>x", {{"x", base, false}}},
        {"", {}},
    };
    // Neighbouring pieces of equal style are merged and bold nests: with one bold tag inside
    // another, the inner closer leaves the text after it bold, so bcd comes out as one run. A
    // malformed colour opener stays as text, while its closer, having nothing to close, is
    // dropped. A colour of six digits is opaque.
    for (const auto& c : cases) EXPECT_EQ(parseMarkup(c.text, base), c.want) << c.text;
    EXPECT_EQ(stripMarkup("<color=#C47A2FFF> <b>Moi:</b></color> hi <i>"), " Moi: hi <i>");
    // The lt tag reads as a plain less-than sign, and that sign does not open a tag: the b> after
    // it stays text.
    EXPECT_EQ(parseMarkup("a <lt>b> c", base), (std::vector<TextRun>{{"a <b> c", base, false}}));
}

// A name or chat line from someone else put into the game's own markup reads
// back exactly as it was typed and cannot restyle the rest of the label.
TEST(Markup, EscapedTextReadsBackAsTyped) {
    const Color base{1, 2, 3, 255};
    const Color amber{0xF0, 0xA0, 0x30, 0xFF};
    for (const std::string typed : {"<b>x</b>", "<color=#FF0000>red</color>", "</color></b>",
                                    "<lt>", "a < b", "<<b>>", "<b", "plain"}) {
        const std::string escaped = escapeMarkup(typed);
        EXPECT_EQ(parseMarkup(escaped, base), (std::vector<TextRun>{{typed, base, false}}))
            << typed;
        EXPECT_EQ(stripMarkup(escaped), typed);
        // The typed text sits between a colour opener and its closer. A closer inside it that
        // still worked would end the amber run early, and the run list would no longer match.
        EXPECT_EQ(parseMarkup("<b>Last:</b> <color=#F0A030FF>" + escaped + "</color>!", base),
                  (std::vector<TextRun>{{"Last:", base, true},
                                        {" ", base, false},
                                        {typed, amber, false},
                                        {"!", base, false}}))
            << typed;
    }
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : display(Display::createHeadless(320, 180)), g(*display) {
        // The process id keeps test programs running at the same time out of each other's files;
        // cases within one program reuse the name, as the destructor removes the folder after
        // each.
        dir = fs::temp_directory_path() / ("quillon-render-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~RenderTest() override { fs::remove_all(dir); }
    // Reads one pixel in screen coordinates, whatever the orientation, as 0xRRGGBB; the top byte
    // is masked off. Rows may be padded, so the row step is the pitch in bytes divided by 4. x has
    // to lie in 0 to 319 and y in 0 to 179.
    Uint32 pixel(int x, int y) {
        SDL_Surface* s = display->captureFrame();
        const Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        SDL_FreeSurface(s);
        return v & 0x00FFFFFFu;
    }
    // Members are built in order of declaration, so display has to stay above g, which is
    // constructed from it and is destroyed before it.
    std::unique_ptr<Display> display;
    Graphics g;
    fs::path dir;
};

TEST_F(RenderTest, UnchangedLabelsAreNotRasterisedAgain) {
    TextStyle style;
    style.pixelSize = 32;
    const TextureRef first = g.texts().get("Bonjour", style);
    ASSERT_TRUE(first) << "DejaVu must be installed (fonts-dejavu-core)";
    const int n = g.texts().rasterisedCount();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g.texts().get("Bonjour", style).texture, first.texture);
        g.present();
    }
    EXPECT_EQ(g.texts().rasterisedCount(), n);
    style.color = {255, 0, 0, 255};
    g.texts().get("Bonjour", style);
    EXPECT_EQ(g.texts().rasterisedCount(), n + 1) << "a new colour is a new label";
}

// The wrap width and the colour are both numbers in the label's cache key:
// wrap 1 in white and wrap 1429 in 0x004BCB7F spell the same digits there.
TEST_F(RenderTest, LabelsOfAnotherWrapWidthAndColourAreNotTakenFromTheCache) {
    TextStyle narrow;
    narrow.pixelSize = 20;
    narrow.wrapWidth = 1;
    narrow.color = {0xFF, 0xFF, 0xFF, 0xFF};
    TextStyle wide = narrow;
    wide.wrapWidth = 1429;
    // Packed into one number, white is 4294967295 and this colour is 4967295. Written directly
    // after the wrap width, 1 and 4294967295 give 14294967295, and so do 1429 and 4967295; only a
    // key that keeps the two fields apart tells the labels from each other.
    wide.color = {0x00, 0x4B, 0xCB, 0x7F};
    const TextureRef tall = g.texts().get("one two", narrow);
    ASSERT_TRUE(tall) << "DejaVu must be installed (fonts-dejavu-core)";
    const TextureRef flat = g.texts().get("one two", wide);
    EXPECT_NE(flat.texture, tall.texture);
    EXPECT_LT(flat.height, tall.height) << "the wide label is one line, the narrow one several";
}

TEST_F(RenderTest, WrapsAtTheWidthAndBreaksOverlongWords) {
    TextStyle style;
    style.pixelSize = 20;
    const auto [w1, h1] = g.texts().measure("one two three four", style);
    // Half of the unwrapped width cannot hold the text on one line, so at least two line heights
    // are due. The same style then lays out the 26 letters, which offer no space to break at.
    style.wrapWidth = w1 / 2;
    const auto [w2, h2] = g.texts().measure("one two three four", style);
    EXPECT_LE(w2, w1 / 2);
    EXPECT_GE(h2, 2 * h1);
    const auto [w3, h3] = g.texts().measure("abcdefghijklmnopqrstuvwxyz", style);
    EXPECT_LE(w3, w1 / 2) << "a word wider than the label is broken, not cut";
    EXPECT_GT(h3, h1);
}

// Labels come from players and translations: damaged UTF-8, lone combining
// marks and blank text must lay out without a crash, and visible text must
// give a picture.
TEST_F(RenderTest, OddTextStillGivesALabel) {
    struct Case {
        const char* text;
        bool visible;
    } cases[] = {
        {"\xff\xfe broken \xc3", true},  // invalid bytes, a cut-off sequence at the end
        {"\xe2\x82", true},              // nothing but a cut-off sequence
        {"\xcc\x88n\xcc\x88y", true},    // a combining mark first, then n with diaeresis
        {"Manao ahoana, tompok\xc3\xb4 ; \xc2\xab \xc3\xa9l\xc3\xa8ve \xc2\xbb", true},
        {"   ", false},
        {"\n\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        for (int wrap : {0, 24}) {
            TextStyle style;
            style.pixelSize = 20;
            style.wrapWidth = wrap;
            const TextureRef t = g.texts().get(c.text, style);
            EXPECT_EQ(static_cast<bool>(t), c.visible) << c.text << " wrap " << wrap;
            const auto [w, h] = g.texts().measure(c.text, style);
            if (c.visible) {
                EXPECT_GT(w, 0) << c.text;
            }
            EXPECT_GE(h, 0);
        }
    }
}

TEST_F(RenderTest, SpritesLoadFromSvgOrPngAndMissingOnesShowAPlaceholder) {
    {
        std::ofstream(dir / "disc.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
               "<rect width='40' height='20' fill='#00ff00'/></svg>";
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xFF0000FFu);
        ASSERT_EQ(IMG_SavePNG(s, (dir / "blue.png").c_str()), 0);
        SDL_FreeSurface(s);
        std::ofstream(dir / "broken.svg") << "not an svg at all";
    }
    g.sprites().addSearchFolder(dir);
    EXPECT_EQ(g.sprites().naturalSize("disc"), (std::pair<int, int>{40, 20}));
    EXPECT_EQ(g.sprites().naturalSize("blue"), (std::pair<int, int>{8, 8}));
    const TextureRef big = g.sprites().get("disc", 200, 100);
    EXPECT_GE(big.width, 200) << "SVG is rasterised at the drawn size";

    LogCapture log;
    EXPECT_TRUE(g.sprites().isMissing("nothing"));
    EXPECT_TRUE(g.sprites().isMissing("../etc/passwd"));
    EXPECT_TRUE(g.sprites().isMissing("broken"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Sprite not found: \"nothing\""));
    // The name was already logged by isMissing() above, so get() on it must add no line.
    const std::size_t lines = log.lines().size();
    g.sprites().get("nothing");
    EXPECT_EQ(log.lines().size(), lines) << "logged once per name";

    g.clear({0, 0, 0, 255});
    g.drawTexture(g.sprites().get("nothing"), {0, 0, 32, 32}, {255, 255, 255, 255});
    g.drawTexture(g.sprites().get("blue", 0, 0), {100, 0, 32, 32}, {255, 255, 255, 255});
    g.drawTexture(g.sprites().get("disc", 64, 32), {200, 0, 64, 32}, {255, 255, 255, 255});
    EXPECT_EQ(pixel(2, 2), 0xFF00FFu) << "placeholder is magenta";
    EXPECT_EQ(pixel(110, 10), 0x0000FFu);
    EXPECT_EQ(pixel(230, 16), 0x00FF00u);

    // A quality change remakes SVG rasters; a PNG has only its one texture.
    g.sprites().setRasterScale(0.5f);
    EXPECT_FALSE(g.sprites().isMissing("blue"));
    g.clear({0, 0, 0, 255});
    g.drawTexture(g.sprites().get("blue", 0, 0), {100, 0, 32, 32}, {255, 255, 255, 255});
    g.drawTexture(g.sprites().get("disc", 64, 32), {200, 0, 64, 32}, {255, 255, 255, 255});
    EXPECT_EQ(pixel(110, 10), 0x0000FFu) << "the PNG, not the placeholder";
    EXPECT_EQ(pixel(230, 16), 0x00FF00u);
}

// A picture whose size reads but that cannot be rasterised (the rasteriser
// overflows on this width) is tried once per size and logged once, not every
// frame; a quality change tries it once more.
TEST_F(RenderTest, APictureThatFailsToRasteriseIsNotRetriedEveryFrame) {
    // 1e39 is beyond the largest 32-bit float, about 3.4e38, yet it is still a well-formed number,
    // so the file passes the size check and fails only when drawn.
    const std::string overflow =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1e39' height='20'>"
        "<rect width='10' height='10' fill='#00ff00'/></svg>";
    std::ofstream(dir / "overflow.svg") << overflow;
    g.sprites().addSearchFolder(dir);
    ASSERT_FALSE(g.sprites().isMissing("overflow"));
    int made = 0;
    // The same broken picture also comes from a generator, whose calls are counted: a failed
    // result must be remembered just like a finished one, or the text would be built again every
    // frame.
    const auto makeSvg = [&](int, int) {
        ++made;
        return overflow;
    };
    auto failures = [](const LogCapture& log) {
        return std::count_if(log.lines().begin(), log.lines().end(), [](const auto& l) {
            return l.level == LogLevel::Error &&
                   l.text.find("Cannot rasterise") != std::string::npos;
        });
    };
    LogCapture log;
    const int before = g.sprites().rasterisedCount();
    for (int frame = 0; frame < 5; ++frame) {
        g.clear({0, 0, 0, 255});
        g.drawTexture(g.sprites().get("overflow", 64, 32), {0, 0, 32, 32}, {255, 255, 255, 255});
        g.drawTexture(g.sprites().generated("overflowing", makeSvg, 64, 32), {40, 0, 32, 32},
                      {255, 255, 255, 255});
        EXPECT_EQ(pixel(2, 2), 0xFF00FFu) << "the placeholder, frame " << frame;
        EXPECT_EQ(pixel(42, 2), 0xFF00FFu) << "the placeholder, frame " << frame;
        g.present();
    }
    // Failed attempts count as rasterised too: one for the file and one for the generated picture,
    // over five frames.
    EXPECT_EQ(g.sprites().rasterisedCount() - before, 2) << "one attempt each";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(failures(log), 2) << "logged once each";

    g.sprites().setRasterScale(0.5f);
    g.sprites().get("overflow", 64, 32);
    g.sprites().get("overflow", 64, 32);
    EXPECT_EQ(g.sprites().rasterisedCount() - before, 3) << "a quality change tries once more";
    EXPECT_EQ(failures(log), 2) << "without logging it again";
}

// The natural size of an SVG comes from its root element, without
// rasterising it; a declared size beyond the raster bound is brought within it
// (keeping the shape) with a warning, so a tiny file cannot claim gigabytes.
TEST_F(RenderTest, SvgNaturalSizeIsReadFromTheRootElement) {
    const std::string ns = "xmlns='http://www.w3.org/2000/svg'";
    // Expected sizes: 10mm is 10 / 25.4 x 96 = 37.8, rounded to 38, and 1in is 96. In mixed, the
    // height missing from the attributes is taken from the view box as it stands, 16, not scaled
    // with the width. For wide, 20000 is cut to 4096 and the height shrinks by the same factor, 10
    // x 4096 / 20000 = 2.05, giving 2. The prolog case hides another svg tag in a comment, which
    // must not be taken for the root.
    const struct {
        const char* name;
        std::string text;
        int w, h;  // 0 x 0: damaged
        bool warned;
    } cases[] = {
        {"attrs", "<svg " + ns + " width='40' height=\"20\"></svg>", 40, 20, false},
        {"viewbox", "<svg " + ns + " viewBox='0,0 30 15'/>", 30, 15, false},
        {"mixed", "<svg " + ns + " width='64px' viewBox='0 0 32 16'></svg>", 64, 16, false},
        {"units", "<svg " + ns + " width='10mm' height='1in'></svg>", 38, 96, false},
        {"prolog",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <svg width='1' height='1'> -->\n"
         "<!DOCTYPE svg>\n<svg " +
             ns + " width = \"12\" height='8'><rect/></svg>",
         12, 8, false},
        {"huge", "<svg " + ns + " width='20000' height='20000'><rect width='9' height='9'/></svg>",
         4096, 4096, true},
        {"wide", "<svg " + ns + " width='20000' height='10'></svg>", 4096, 2, true},
        {"text", "not an svg at all", 0, 0, false},
        {"unterminated", "<svg " + ns + " width='40' height='20'", 0, 0, false},
        {"zero", "<svg " + ns + " width='0' height='20'></svg>", 0, 0, false},
        {"negative", "<svg " + ns + " viewBox='0 0 -5 5'></svg>", 0, 0, false},
        {"percent", "<svg " + ns + " width='100%' height='100%'></svg>", 0, 0, false},
        {"nan", "<svg " + ns + " width='nan' height='20'></svg>", 0, 0, false},
        {"notsvg", "<html width='40' height='20'></html>", 0, 0, false},
    };
    for (const auto& c : cases) std::ofstream(dir / (std::string(c.name) + ".svg")) << c.text;
    g.sprites().addSearchFolder(dir);
    for (const auto& c : cases) {
        LogCapture log;
        const int before = g.sprites().rasterisedCount();
        EXPECT_EQ(g.sprites().naturalSize(c.name), (std::pair<int, int>{c.w, c.h})) << c.name;
        // Damaged files are the ones listed with width 0, and only they may count as missing; a
        // picture cut to the bound is still usable.
        EXPECT_EQ(g.sprites().isMissing(c.name), c.w == 0) << c.name;
        EXPECT_EQ(g.sprites().rasterisedCount(), before) << c.name << ": sized without a raster";
        EXPECT_EQ(log.contains(LogLevel::Warning, "size"), c.warned) << c.name;
    }
    EXPECT_EQ(g.sprites().get("huge").width, 4096) << "drawn at most at the bound";
}

TEST_F(RenderTest, AnimatedSizesUseStepsAndUnusedTexturesAreDropped) {
    std::ofstream(dir / "dot.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                      "height='10'><circle cx='5' cy='5' r='5'/></svg>";
    g.sprites().addSearchFolder(dir);
    // Only the addresses matter: get() is given them to tell one drawing element from another, so
    // two separate variables are needed although the values are equal.
    const int owner = 0, other = 0;  // two drawing elements
    g.sprites().get("dot", 50, 50, &owner);
    g.sprites().get("dot", 20, 20, &other);
    EXPECT_EQ(g.sprites().get("dot", 20, 20, &other).width, 20) << "another owner's size is exact";
    const int before = g.sprites().rasterisedCount();
    // The size runs from 51 to 90. Each texture must be at least as large as asked, so it is
    // shrunk and not stretched, and the 40 sizes may cost at most 5 rasters.
    for (int i = 1; i <= 40; ++i) {  // a size tween: a new size every frame
        const TextureRef t = g.sprites().get("dot", 50 + i, 50 + i, &owner);
        EXPECT_GE(t.width, 50 + i);
        g.present();
    }
    EXPECT_LE(g.sprites().rasterisedCount() - before, 5) << "sizes rounded to steps";
    for (int i = 0; i < 40; ++i) g.present();
    EXPECT_EQ(g.sprites().get("dot", 90, 90, &owner).width, 90) << "exact again once still";
    const std::size_t cached = g.sprites().textureCount();
    // Goes 240 frames past the keeping time, so that a purge that does not run on each frame has
    // had its turn.
    for (long i = 0; i < SpriteCache::kKeepFrames + 240; ++i) g.present();
    EXPECT_LT(g.sprites().textureCount(), cached);
    EXPECT_EQ(g.sprites().get("dot", 30, 30).width, 30) << "still drawable after the purge";
}

// Kept frames, as with a window: a frame that draws what the screen shows
// already is not drawn; any change, a new label, or a spoiled screen is.
TEST_F(RenderTest, KeptFramesDrawOnlyWhatChanged) {
    g.setKeptFrames(true);
    TextStyle style;
    style.pixelSize = 24;
    auto scene = [&](Color box, const char* label) {
        g.clear({0, 0, 0, 255});
        g.pushClip({0, 0, 200, 100});
        g.fillRect({10, 10, 40, 20}, box);
        g.drawTexture(g.texts().get(label, style), {60, 10, 80, 30}, {255, 255, 255, 255});
        g.popClip();
    };
    const Color red{255, 0, 0, 255}, green{0, 255, 0, 255};
    scene(red, "A");
    EXPECT_TRUE(g.present()) << "the first frame";
    EXPECT_EQ(pixel(20, 20), 0xFF0000u);
    scene(red, "A");
    EXPECT_FALSE(g.present()) << "the same frame again";
    scene(green, "A");
    EXPECT_TRUE(g.present()) << "a colour changed";
    EXPECT_EQ(pixel(20, 20), 0x00FF00u);
    scene(green, "B");
    EXPECT_TRUE(g.present()) << "a new label";
    scene(green, "B");
    EXPECT_FALSE(g.present());
    g.redrawAll();
    scene(green, "B");
    EXPECT_TRUE(g.present()) << "the screen was spoiled";
    scene(green, "B");
    EXPECT_FALSE(g.drawKeptFrame()) << "nothing new to draw";
    g.redrawAll();
    EXPECT_TRUE(g.drawKeptFrame()) << "drawn before present, for a screenshot";
    EXPECT_EQ(pixel(20, 20), 0x00FF00u);
    EXPECT_TRUE(g.present()) << "presents the frame drawn for it";
    // The view turned (the computer takes white): the same draws land
    // elsewhere on the screen.
    g.setOrientation(Orientation::LandscapeRight);
    scene(green, "B");
    EXPECT_TRUE(g.present()) << "the view was turned";
    EXPECT_EQ(pixel(290, 160), 0x00FF00u) << "the box mirrored through the centre";
    g.setOrientation(Orientation::LandscapeLeft);
    scene(green, "B");
    EXPECT_TRUE(g.present()) << "the view was turned back";
    EXPECT_EQ(pixel(20, 20), 0x00FF00u);
}

// A filled rectangle is the renderer's own fill, not a tiny picture stretched
// over the area; turned by half a turn it lands mirrored through its pivot.
TEST_F(RenderTest, UprightFillsAreNotStretchedPictures) {
    g.clear({0, 0, 0, 255});
    g.fillRect({0, 0, 320, 180}, {0, 0, 255, 255});
    g.fillRect({10, 10, 40, 20}, {255, 0, 0, 255}, 180.0f, {0.0f, 0.0f});
    g.fillRect({100, 100, 40, 20}, {0, 255, 0, 128});
    EXPECT_EQ(pixel(5, 5), 0xFF0000u) << "mirrored through its top-left corner";
    EXPECT_EQ(pixel(20, 20), 0x0000FFu);
    const Uint32 half = pixel(110, 110);
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 128, 3) << "blended";
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 127, 3);
    g.present();
    EXPECT_EQ(g.lastFrameStats().stretchedPixels, 0);
    EXPECT_EQ(g.lastFrameStats().draws, 3);
}

// An owner's size tween draws its raster of before while the size stays a
// little under it: a dialog growing into its stepped-up raster, or shrinking
// from its size at rest, makes no picture until it comes to rest.
TEST_F(RenderTest, ASizeTweenJustUnderTheLastRasterReusesIt) {
    std::ofstream(dir / "box.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                      "height='10'><rect width='10' height='10'/></svg>";
    g.sprites().addSearchFolder(dir);
    const int owner = 0;
    const TextureRef rest = g.sprites().get("box", 100, 50, &owner);
    g.present();
    const int before = g.sprites().rasterisedCount();
    for (int w = 99; w >= 80; --w) {  // closing: shrinking from its size at rest
        EXPECT_EQ(g.sprites().get("box", w, w / 2, &owner).texture, rest.texture) << w;
        g.present();
    }
    EXPECT_EQ(g.sprites().rasterisedCount(), before);
    const TextureRef grown = g.sprites().get("box", 101, 51, &owner);
    EXPECT_GE(grown.width, 101) << "never drawn larger than made";
    EXPECT_EQ(g.sprites().rasterisedCount(), before + 1);
    g.present();
    EXPECT_EQ(g.sprites().get("box", 74, 37, &owner).width, 96) << "far under: a step";
}

TEST_F(RenderTest, LandscapeRightTurnsTheWholeView) {
    g.setOrientation(Orientation::LandscapeRight);
    g.clear({0, 0, 0, 255});
    // This covers view x 0 to 19 and y 0 to 9. The half turn maps x to 320 - x and y to 180 - y,
    // so it lands on x 300 to 319 and y 170 to 179 of the screen, and the screen point (310, 170)
    // is (10, 10) in the view.
    g.fillRect({0, 0, 20, 10}, {255, 0, 0, 255});  // view top left
    EXPECT_EQ(pixel(315, 175), 0xFF0000u);         // screen bottom right
    EXPECT_EQ(pixel(5, 5), 0x000000u);
    EXPECT_EQ(g.toView({310, 170}), (Vec2{10, 10}));
}

TEST_F(RenderTest, SavesTheFrameAsPng) {
    g.clear({10, 20, 30, 255});
    const auto file = dir / "frame.png";
    ASSERT_TRUE(display->savePng(file.string()));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 180);
    SDL_FreeSurface(s);
    LogCapture log;
    EXPECT_FALSE(display->savePng((dir / "no" / "such" / "dir.png").string()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Cannot save the screenshot"));
}

TEST_F(RenderTest, MissingFontFolderIsReported) {
    LogCapture log;
    // Set before any text is asked for, so no label of this fresh Graphics has been made with
    // another font yet.
    g.fonts().setFolder(dir / "nowhere");
    TextStyle style;
    EXPECT_FALSE(g.texts().get("x", style));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Font not found"));
}

// Half-turned pictures (black's side of a shared device, the turned view)
// are drawn from a flipped copy instead of a turned one: the pixels land
// where a turn would put them, in each orientation, tinted like the rest.
TEST_F(RenderTest, HalfTurnedPicturesLandWhereATurnPutsThem) {
    // 20 x 10 in four quadrants: red, green above; blue, white below.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    const Uint32 quadrant[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // The index is 2 for the lower half plus 1 for the right half: x = 12, y = 7 gives 3, white.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                quadrant[(y >= 5 ? 2 : 0) + (x >= 10 ? 1 : 0)];
    TexturePtr tex(SDL_CreateTextureFromSurface(display->renderer(), s));
    SDL_FreeSurface(s);
    ASSERT_TRUE(tex);
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    const TextureRef ref{tex.get(), 20, 10};
    const Color plain{255, 255, 255, 255};
    // The screen pixels at the centres of the four quadrants of a 40 x 20 rectangle at (x, y).
    auto quadrants = [&](int x, int y) {
        return std::vector<Uint32>{pixel(x + 10, y + 5), pixel(x + 30, y + 5),
                                   pixel(x + 10, y + 15), pixel(x + 30, y + 15)};
    };
    const std::vector<Uint32> upright{0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu};
    // A half turn swaps opposite corners, which reverses the list.
    const std::vector<Uint32> turned{0xFFFFFFu, 0x0000FFu, 0x00FF00u, 0xFF0000u};
    // Where the rectangle at (100, 50), 40 x 20, lands: turned about its centre it stays in place;
    // about its top left it goes to (100 - 40, 50 - 20) = (60, 30). The turned view counts from
    // the far corner: (320 - 140, 180 - 70) = (180, 110), and for the top left pivot (320 - 100,
    // 180 - 50) = (220, 130). Two half turns cancel, hence upright.
    struct Case {
        const char* what;
        Orientation view;
        float angle;
        Vec2 pivot;
        int x, y;  // the screen rectangle's top left
        std::vector<Uint32> want;
    } cases[] = {
        {"half turn about the centre",
         Orientation::LandscapeLeft,
         180,
         {0.5f, 0.5f},
         100,
         50,
         turned},
        {"half turn about the top left", Orientation::LandscapeLeft, 180, {0, 0}, 60, 30, turned},
        {"minus a half turn", Orientation::LandscapeLeft, -180, {0.5f, 0.5f}, 100, 50, turned},
        {"turned view", Orientation::LandscapeRight, 0, {0.5f, 0.5f}, 180, 110, turned},
        {"half turn in the turned view",
         Orientation::LandscapeRight,
         180,
         {0.5f, 0.5f},
         180,
         110,
         upright},
        {"half turn about the top left, turned view",
         Orientation::LandscapeRight,
         180,
         {0, 0},
         220,
         130,
         upright},
    };
    for (const Case& c : cases) {
        g.setOrientation(c.view);
        for (int twice = 0; twice < 2; ++twice) {  // the kept copy draws the same
            g.clear({0, 0, 0, 255});
            g.drawTexture(ref, {100, 50, 40, 20}, plain, c.angle, c.pivot);
            EXPECT_EQ(quadrants(c.x, c.y), c.want) << c.what << ", draw " << twice + 1;
        }
    }
    // The tint reaches the flipped copy: white turns red, red stays red.
    g.setOrientation(Orientation::LandscapeLeft);
    g.clear({0, 0, 0, 255});
    // The tint multiplies each channel, so green and blue become black; read in turned order,
    // white, blue, green, red give red, black, black, red.
    g.drawTexture(ref, {100, 50, 40, 20}, {255, 0, 0, 255}, 180);
    EXPECT_EQ(quadrants(100, 50),
              (std::vector<Uint32>{0xFF0000u, 0x000000u, 0x000000u, 0xFF0000u}));
    // A quarter turn still goes the general way and lands turned.
    g.clear({0, 0, 0, 255});
    // The point (120, 60) is the rectangle's centre, which a turn about it leaves covered, and no
    // quadrant is black, so a black pixel would mean nothing was drawn there.
    g.drawTexture(ref, {100, 50, 40, 20}, plain, 90);
    EXPECT_NE(pixel(120, 60), 0x000000u);
}

// Making the flipped copy draws into another target for a moment; what is
// drawn after it, in the same frame, keeps the clip, the draw colour and the
// picture's own tint and blending, in either view.
TEST_F(RenderTest, TheFirstHalfTurnedDrawLeavesTheFrameAsItWas) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0xFF00FF00u);
    for (const Orientation view : {Orientation::LandscapeLeft, Orientation::LandscapeRight}) {
        SCOPED_TRACE(view == Orientation::LandscapeLeft ? "left" : "right");
        TexturePtr tex(SDL_CreateTextureFromSurface(display->renderer(), s));
        ASSERT_TRUE(tex);
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        const TextureRef ref{tex.get(), 8, 8};
        g.setOrientation(view);
        g.clear({0, 0, 0, 255});
        g.pushClip({100, 50, 60, 40});
        // Set directly on the renderer, with values no draw here uses, so a colour left over from
        // making the copy would show.
        SDL_SetRenderDrawColor(display->renderer(), 1, 2, 3, 4);
        g.drawTexture(ref, {110, 60, 20, 20}, {255, 255, 255, 255}, 180);  // the copy is made
        Uint8 dc[4] = {};
        SDL_GetRenderDrawColor(display->renderer(), &dc[0], &dc[1], &dc[2], &dc[3]);
        EXPECT_EQ(std::vector<int>(dc, dc + 4), (std::vector<int>{1, 2, 3, 4})) << "draw colour";
        // Fills the whole view; only the clip, x 100 to 159 and y 50 to 89, may hold it back.
        g.fillRect({0, 0, 320, 180}, {0, 0, 255, 255});
        g.popClip();
        // pixel() wants screen positions, and toView() serves for the way back as well because a
        // half turn undoes itself: (150, 85) gives (170, 95) in the turned view. That point is
        // inside the clip but below the picture, which ends at y 80.
        const Vec2 in = g.toView({150, 85}), out = g.toView({20, 20});
        EXPECT_EQ(pixel(int(in.x), int(in.y)), 0x0000FFu) << "inside the clip";
        EXPECT_EQ(pixel(int(out.x), int(out.y)), 0x000000u) << "outside the clip";
        // Half see-through green over red: both show, from the copy too.
        g.clear({255, 0, 0, 255});
        g.drawTexture(ref, {110, 60, 20, 20}, {255, 255, 255, 128}, 180);
        const Vec2 mid = g.toView({120, 70});
        const Uint32 mixed = pixel(int(mid.x), int(mid.y));
        // Alpha 128 of 255 gives about 128 green and 127 red. An opaque copy would leave no red,
        // and a lost one no green, so both bounds are needed.
        EXPECT_GT(mixed >> 16 & 0xFF, 100u) << std::hex << mixed;
        EXPECT_GT(mixed >> 8 & 0xFF, 100u) << std::hex << mixed;
    }
    SDL_FreeSurface(s);
}
