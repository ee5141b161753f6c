// The game scenes drawn by the software renderer, headless: the opening, a
// pending capture choice with its marks, a chain with its trail and left
// points, and the end dialog, saved as PNG files. With QUILLON_SHOTS_DIR set
// the pictures are kept there for a person to look at.
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "GameSceneFixture.h"
#include "engine/device/Platform.h"
#include "engine/ui/Graphic.h"
#include "localization/LanguageManager.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "scenes/MoveList.h"

namespace fs = std::filesystem;

class GameSceneFrames : public GameSceneFixture {
protected:
    void attach(int w, int h) {
        engine::PlatformOptions o;
        o.headless = true;
        o.headlessWidth = w;
        o.headlessHeight = h;
        o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "ui");
        for (std::string_view t : kGameThemes)
            o.spriteFolders.push_back(fs::path(QUILLON_ASSETS) / "themes" / std::string(t));
        platform = std::make_unique<engine::Platform>(o);
        ASSERT_TRUE(platform->attach(eng));
    }
    ~GameSceneFrames() override {
        if (platform) platform->detach(eng);
    }
    // Saves the frame and checks its size and that the board's middle is
    // drawn (not the clear colour, not the missing-picture magenta).
    void save(const std::string& name, int w, int h) {
        frame();
        const char* dir = std::getenv("QUILLON_SHOTS_DIR");
        const fs::path file = (dir ? fs::path(dir) : fs::temp_directory_path()) /
                              (name + (dir ? "" : "-" + std::to_string(::getpid())) + ".png");
        ASSERT_TRUE(platform->saveScreenshot(file.string()));
        SDL_Surface* s = IMG_Load(file.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        int magenta = 0;
        const auto* px = static_cast<const Uint32*>(argb->pixels);
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 7) {
                const Uint32 p = px[y * (argb->pitch / 4) + x] & 0xFFFFFF;
                magenta += ((p >> 16) & 0xFF) > 230 && (p & 0xFF) > 230 && ((p >> 8) & 0xFF) < 40;
            }
        EXPECT_EQ(magenta, 0) << name << ": a missing picture";
        SDL_FreeSurface(argb);
        SDL_FreeSurface(s);
        if (!dir) fs::remove(file);
    }
    std::unique_ptr<engine::Platform> platform;
};

TEST_F(GameSceneFrames, EachThemesStatesAreDrawn) {
    attach(1920, 1080);
    for (std::string_view t : kGameThemes) {
        const std::string theme(t);
        Board4::getInstance().nonHumanPlayer = 0;
        load(theme);
        frames(15);  // the end-of-turn controls' start animation
        save(theme + "-opening", 1920, 1080);
        step(5, 2, -1, 0);  // approach or withdrawal: the choice waits
        ASSERT_TRUE(board().isWaitingCapture) << theme;
        save(theme + "-choice", 1920, 1080);
        tap(at(3, 2));  // approach
        endTurn(1);
        step(6, 2, -1, 0);
        tap(at(7, 2));  // withdrawal
        endTurn(2);
        // White's chain: three capturing steps in one turn, one of them
        // through a choice; its trail and the points it left stay drawn.
        step(5, 3, 1, -1);
        step(6, 2, 1, 0);
        ASSERT_TRUE(board().isWaitingCapture) << theme;
        tap(at(8, 2));
        step(7, 2, 0, -1);
        ASSERT_EQ(board().currentPlayer, 1) << theme;
        ASSERT_EQ(board().moveCount, 3) << theme;
        frames(2);
        save(theme + "-chain", 1920, 1080);
        click(ctl->pauseButton[1]);
        click(ctl->giveUpButton);
        click(ctl->confirmGiveUp[1]);
        frames(15);
        ASSERT_TRUE(endDialogShown());
        save(theme + "-end", 1920, 1080);
        eng.scenes().loadScene("void");
        frames(2);
    }
}

namespace {
// Resident memory of this process in kB (VmRSS), 0 when unreadable.
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
}  // namespace

// The end dialog over its veil costs the renderer no more than the game did:
// no picture stretched over the screen (the software renderer's slowest copy,
// tens of milliseconds a frame), its opening motion makes at most three rasters
// of each of its pictures and labels (where it made one at every frame, kept
// for seconds), and the resident memory stays near that of the play.
TEST_F(GameSceneFrames, TheEndDialogAtRestCostsNoMoreThanThePlay) {
    attach(1920, 1080);
    load();
    frames(60);
    engine::Graphics& g = platform->graphics();
    const engine::Graphics::FrameStats play = g.lastFrameStats();
    const long playKb = residentKb();
    const int sprites = g.sprites().rasterisedCount(), labels = g.texts().rasterisedCount();
    board().endGame(Board::PAWN_IS_BLACK);
    ASSERT_TRUE(runUntil([&] { return endDialogShown(); }, 10));
    long worstKb = playKb;
    for (int i = 0; i < 120; ++i) {
        frame();
        worstKb = std::max(worstKb, residentKb());
    }
    int pictures = 0, texts = 0;
    for (const engine::Graphic* c :
         ctl->endDialog->gameObject().getComponentsInChildren<engine::Graphic>()) {
        if (!c->gameObject().activeInHierarchy()) continue;
        if (dynamic_cast<const engine::Text*>(c))
            ++texts;
        else
            ++pictures;
    }
    const engine::Graphics::FrameStats end = g.lastFrameStats();
    EXPECT_GT(end.draws, play.draws / 2) << "the end frame was not drawn";
    EXPECT_LE(end.stretchedPixels, play.stretchedPixels + 256 * 256)
        << "during play " << play.stretchedPixels;
    // A picture: its first size, a step to grow into, its size at rest; a
    // label: its first size and its size at rest, fitted once to the name.
    EXPECT_LE(g.sprites().rasterisedCount() - sprites, 3 * pictures);
    EXPECT_LE(g.texts().rasterisedCount() - labels, 3 * texts);
#if !defined(__SANITIZE_ADDRESS__)
    // Generous: the dialog's own pictures, turned copies and the rasters of
    // its motion take about 28 MB here; one new picture a frame took 75 MB.
    // (A sanitizer's quarantine of freed memory would count as resident.)
    EXPECT_LT(worstKb - playKb, 48 * 1024) << "kB more than during play";
    std::printf("end dialog: %ld kB more than during play\n", worstKb - playKb);
#endif
}

TEST_F(GameSceneFrames, AComputerSideShowsItIsThinking) {
    attach(1920, 1080);
    engine::Settings::instance().setString("nameJBlack", "Conqueror(AI)");
    load("SWEETCANDY");
    ASSERT_EQ(board().nonHumanPlayer, 2);
    step(4, 3, 0, -1);
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    frames(12);
    ASSERT_TRUE(ctl->thinking[1]->activeInHierarchy()) << "the computer moved at once";
    save("SWEETCANDY-computer", 1920, 1080);
}

class GameSceneSizes : public GameSceneFrames, public ::testing::WithParamInterface<int> {};

TEST_P(GameSceneSizes, TheSceneScalesToTheScreen) {
    const int h = GetParam(), w = h * 16 / 9;
    attach(w, h);
    load("OLDPAPER");
    frames(15);
    step(5, 2, -1, 0);
    save("OLDPAPER-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    EXPECT_NEAR(ctl->board->height() * w / 1920.0f, h * 0.75f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneSizes, ::testing::Values(720, 1440));

// With the real fonts: every label fits its box at its size in each language,
// with long names in the name plates, the winner's message and the vela offer;
// each dialog is saved per language for a person to look at.
// A computer character's answer to a draw offer, with the longest of their
// names, fits its half in each language.
TEST_F(GameSceneFrames, AComputersAnswerToADrawFitsInAnyLanguage) {
    attach(1920, 1080);
    for (const char* language : LanguageManager::kLanguages) {
        freshGameSettings();
        engine::Settings& s = engine::Settings::instance();
        s.setString(GameInit::kLanguageKey, language);
        s.setString("nameJBlack", "Traveller(AI)");
        load("OLDPAPER");
        click(ctl->pauseButton[0]);
        click(ctl->drawButton);
        frames(70);
        const engine::Text& t = *ctl->drawDeclined[0];
        ASSERT_TRUE(t.gameObject().activeInHierarchy()) << language;
        save(std::string("OLDPAPER-") + language + "-draw-declined", 1920, 1080);
        const auto* rt = t.gameObject().getComponent<engine::RectTransform>();
        const engine::Vec2 need = t.preferredSize(t.wrap ? rt->width() : 0.0f);
        EXPECT_LE(need.x, rt->width() + 0.5f) << language << " \"" << t.text() << "\"";
        EXPECT_LE(need.y, rt->height() + 0.5f) << language << " \"" << t.text() << "\"";
        EXPECT_GE(t.fontSize, 32.0f) << language;
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameSceneFrames, NoLabelOverflowsItsBoxInAnyLanguage) {
    attach(1920, 1080);
    for (const char* language : LanguageManager::kLanguages) {
        freshGameSettings();
        engine::Settings& s = engine::Settings::instance();
        s.setString(GameInit::kLanguageKey, language);
        s.setString("nameJWhite", "Andrianampoinimerina");
        s.setString("nameJBlack", "Rasoherina");
        Board4::getInstance().nonHumanPlayer = 0;
        load("MICROCOSMOS");
        const std::string tag = std::string("MICROCOSMOS-") + language;
        // Both move lists open over a few turns: the longest labels they hold.
        for (const auto& list : ctl->moveList) click(list->toggle);
        for (int k = 0; k < 12; ++k) personActs();
        save(tag + "-moves", 1920, 1080);
        for (const auto& list : ctl->moveList) click(list->toggle);
        click(ctl->pauseButton[0]);
        save(tag + "-pause", 1920, 1080);
        click(ctl->drawButton);
        click(ctl->acceptDraw[0]);  // white's half now waits for black
        save(tag + "-draw", 1920, 1080);
        click(ctl->refuseDraw[1]);
        click(ctl->pauseButton[1]);
        click(ctl->giveUpButton);  // black's half asks, white's half is told
        save(tag + "-giveup", 1920, 1080);
        click(ctl->confirmGiveUp[1]);
        frames(15);
        ASSERT_TRUE(endDialogShown()) << language;
        save(tag + "-end", 1920, 1080);
        for (const engine::Text* t :
             ctl->gameObject().getComponentsInChildren<engine::Text>(true)) {
            // A label that was never shown still holds its key: measure
            // the text it will show.
            std::string shown = t->text();
            if (const auto* tl = t->gameObject().getComponent<TextLocalize>())
                shown = TextLocalization::Get(tl->key.empty() ? shown : tl->key);
            if (shown.empty()) continue;
            const auto* rt = t->gameObject().getComponent<engine::RectTransform>();
            const std::string where = std::string(language) + " " +
                                      t->gameObject().parent()->name() + "/" +
                                      t->gameObject().name() + " \"" + shown + "\"";
            // Drawn at a screen's scale (and the end-of-turn control's resting
            // size) the font's pixel size is rounded and lines break anew:
            // the label must fit at each of them.
            for (float scale : {0.57f, 0.667f, 0.85f, 1.0f, 1.133f, 1.333f}) {
                engine::Text probe;
                probe.setText(shown);
                probe.bold = t->bold;
                probe.fontSize = std::round(t->fontSize * scale);
                const float w = rt->width() * scale, h = rt->height() * scale;
                const engine::Vec2 need = probe.preferredSize(t->wrap ? w : 0.0f);
                EXPECT_LE(need.x, w + 0.5f) << where << " at scale " << scale;
                EXPECT_LE(need.y, h + 0.5f) << where << " at scale " << scale;
            }
            EXPECT_GE(t->fontSize, 32.0f) << where;
        }
        eng.scenes().loadScene("void");
        frames(2);
    }
}
