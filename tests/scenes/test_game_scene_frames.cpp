// The game scenes drawn by the software renderer, headless: the opening, a
// pending capture choice with its marks, a chain with its trail and left
// points, and the end dialog, saved as PNG files. With QUILLON_SHOTS_DIR set
// the pictures are kept there for a person to look at.
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "GameSceneFixture.h"
#include "engine/device/Platform.h"
#include "engine/ui/Graphic.h"
#include "localization/LanguageManager.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "rules/record/GameReplay.h"
#include "rules/record/GameStore.h"
#include "scenes/Contrast.h"
#include "scenes/GameRecording.h"
#include "scenes/GameViewer.h"
#include "scenes/HintControl.h"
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
    // The frame drawn now, as colours (row 0 at the top).
    struct Pixels {
        int w = 0, h = 0;
        std::vector<engine::Color> at;
        engine::Color operator()(int x, int y) const { return at[y * w + x]; }
    };
    Pixels grab() {
        frame();
        const fs::path file =
            fs::temp_directory_path() / ("frame-" + std::to_string(::getpid()) + ".png");
        Pixels out;
        if (!platform->saveScreenshot(file.string())) return out;
        SDL_Surface* s = IMG_Load(file.c_str());
        fs::remove(file);
        if (!s) return out;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        out.w = argb->w;
        out.h = argb->h;
        const auto* px = static_cast<const Uint32*>(argb->pixels);
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                const Uint32 p = px[y * (argb->pitch / 4) + x];
                out.at.push_back({static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                  static_cast<uint8_t>(p), 255});
            }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(s);
        return out;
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
// for seconds), once at rest it is not drawn again at every frame, and the
// resident memory stays near that of the play.
TEST_F(GameSceneFrames, TheEndDialogAtRestCostsNoMoreThanThePlay) {
    attach(1920, 1080);
    load();
    frames(60);
    EXPECT_FALSE(platform->lastFrameDrawn()) << "a game at rest is drawn at every frame";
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
    // At rest the end dialog, like the play, is not drawn again; what was
    // drawn last stays for a screenshot.
    EXPECT_FALSE(platform->lastFrameDrawn()) << "the end dialog at rest is drawn at every frame";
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

// Drawn, the open move list rests on whole lines after every step: no glyph
// crosses the top edge of its view under the title, nor the bottom one, so
// the top line is never cut and the newest is in sight.
TEST_P(GameSceneSizes, TheMoveListShowsWholeLinesWithTheNewestInSight) {
    {
        const int h = GetParam(), w = h * 16 / 9;
        attach(w, h);
        Board4::getInstance().nonHumanPlayer = 0;
        load("SIMPLEWOOD");
        MoveList& list = *ctl->moveList[0];
        click(list.toggle);
        const auto* viewImg = list.scroll->gameObject().getComponent<engine::Image>();
        ASSERT_NE(viewImg, nullptr);
        engine::Vec2 k[4];
        list.scroll->gameObject().getComponent<engine::RectTransform>()->worldCorners(k);
        const int x0 = static_cast<int>(std::ceil(std::min(k[0].x, k[2].x))) + 2;
        const int x1 = static_cast<int>(std::floor(std::max(k[0].x, k[2].x))) - 2;
        const int top = h - static_cast<int>(std::floor(std::max(k[0].y, k[2].y)));
        const int bottom = h - static_cast<int>(std::ceil(std::min(k[0].y, k[2].y)));
        // Pixels of the text's colour in a band of rows along an edge.
        const engine::Color ink = list.text->color, face = viewImg->color;
        auto inked = [&](SDL_Surface* s, int from, int to) {
            int n = 0;
            const auto* px = static_cast<const Uint32*>(s->pixels);
            for (int y = std::max(from, 0); y < std::min(to, s->h); ++y)
                for (int x = x0; x < x1; ++x) {
                    Uint8 r, g, b;
                    SDL_GetRGB(px[y * (s->pitch / 4) + x], s->format, &r, &g, &b);
                    const int toInk =
                        std::abs(r - ink.r) + std::abs(g - ink.g) + std::abs(b - ink.b);
                    const int toFace =
                        std::abs(r - face.r) + std::abs(g - face.g) + std::abs(b - face.b);
                    n += toInk < toFace;
                }
            return n;
        };
        int scrolled = 0;
        for (int step = 0; step < 40 && !endDialogShown(); ++step) {
            ASSERT_TRUE(personActs());
            if (list.scroll->scrollRange() <= 0) continue;
            ++scrolled;
            frame();
            const fs::path file =
                fs::temp_directory_path() / ("move-list-" + std::to_string(::getpid()) + ".png");
            ASSERT_TRUE(platform->saveScreenshot(file.string()));
            SDL_Surface* raw = IMG_Load(file.c_str());
            ASSERT_NE(raw, nullptr);
            SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
            fs::remove(file);
            EXPECT_EQ(inked(s, top, top + 3), 0) << "a line cut under the title, step " << step;
            EXPECT_EQ(inked(s, bottom - 3, bottom), 0) << "a line cut at the bottom, step " << step;
            SDL_FreeSurface(s);
        }
        EXPECT_GT(scrolled, 5) << "the list outgrew its panel";
        if (const char* dir = std::getenv("QUILLON_SHOTS_DIR")) {
            ASSERT_TRUE(platform->saveScreenshot(
                (fs::path(dir) / ("SIMPLEWOOD-moves-" + std::to_string(w) + ".png")).string()));
        }
    }
}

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
        frames(15);  // the dialog's opening, for the picture
        save(tag + "-pause", 1920, 1080);
        click(ctl->drawButton);  // white's half says the offer waits, black's asks
        frames(15);              // the dialog's opening, for the picture
        save(tag + "-draw", 1920, 1080);
        click(ctl->refuseDraw[1]);
        click(ctl->pauseButton[1]);
        click(ctl->giveUpButton);  // black's half asks, white's half is told
        frames(15);                // the dialog's opening, for the picture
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

// The hint's arrow reads on every board: along the middle of each step it
// draws, between the pawn that leaves and the point it reaches, what the hint
// puts there stands apart from the board it covers by the ratio the
// guidelines ask of a picture that carries meaning (3:1); and a capture
// choice in the turn is drawn as a ring on the pawn to touch.
TEST_F(GameSceneFrames, TheHintsArrowAndRingStandOutOnEveryTheme) {
    attach(1920, 1080);
    int choices = 0;
    for (std::string_view t : kGameThemes) {
        const std::string theme(t);
        freshGameSettings();
        Board4::getInstance().nonHumanPlayer = 0;
        load(theme);
        frames(15);
        const Pixels bare = grab();
        auto* hint = eng.world().findComponent<HintControl>();
        ASSERT_NE(hint, nullptr);
        hint->request();
        for (int i = 0; i < 2000 && hint->thinking(); ++i) {
            hint->waitForAnswer(std::chrono::milliseconds(20));
            frame();
        }
        ASSERT_FALSE(hint->shown().empty()) << theme;
        frames(2);
        const Pixels drawn = grab();
        ASSERT_EQ(bare.at.size(), drawn.at.size());
        for (const MasterStep& s : hint->shown()) {
            if (s.direction == 0) {
                ++choices;
                // The pawn to touch carries the hint's ring.
                EXPECT_NE(hint->ringAt(s.col, s.row), nullptr) << theme;
                continue;
            }
            const Vector2 to = Board::computeInverseDirection(s.col, s.row, s.direction);
            const engine::Vec2 p = at(s.col, s.row), q = at(int(to.x), int(to.y));
            double before = 0, after = 0;
            int n = 0;
            // A band across the arrow's shaft, the board's line and the
            // board beside it, as wide on a diagonal step as on a straight
            // one (a band in proportion to the step's length took in more
            // of the board beside a diagonal arrow than the arrow covers).
            const engine::Vec2 along = q - p;
            const float straight = (at(1, 0) - at(0, 0)).length();
            const engine::Vec2 across =
                engine::Vec2{-along.y, along.x} * (straight / along.length());
            for (float k = 0.40f; k <= 0.701f; k += 0.02f)
                for (float side = -0.04f; side <= 0.0401f; side += 0.02f) {
                    const engine::Vec2 m = p + along * k + across * side;
                    const int x = int(std::lround(m.x)), y = 1080 - 1 - int(std::lround(m.y));
                    before += contrast::luminance(bare(x, y));
                    after += contrast::luminance(drawn(x, y));
                    ++n;
                }
            before /= n;
            after /= n;
            const double ratio =
                (std::max(before, after) + 0.05) / (std::min(before, after) + 0.05);
            EXPECT_GE(ratio, 3.0) << theme << ": the step from " << int(s.col) << "," << int(s.row)
                                  << " (luminance " << before << " under it, " << after
                                  << " drawn)";
        }
        save(theme + "-hint", 1920, 1080);
        eng.scenes().loadScene("void");
        frames(2);
    }
    // Whether the opening's best turn takes its line by a choice depends on
    // the search; a position whose every capture needs one shows the ring
    // whatever it weighs: white on 4,2 can only go to 5,2, taking 3,2 by
    // withdrawal or 6,2 by approach.
    if (choices == 0) {
        freshGameSettings();
        Board4::getInstance().nonHumanPlayer = 0;
        load("SIMPLEWOOD");
        frames(5);
        Board4& b = Board4::getInstance();
        CellGrid cells{};
        cells[2][4] = 1;
        cells[2][3] = cells[2][6] = 2;
        cells[1][3] = cells[1][4] = cells[1][5] = cells[3][3] = cells[3][4] = cells[3][5] = 2;
        cells[2][0] = 1;
        cells[0][0] = 1;
        b.getBoard() = cells;
        b.updateBoard();
        frames(2);
        auto* hint = eng.world().findComponent<HintControl>();
        ASSERT_NE(hint, nullptr);
        hint->request();
        for (int i = 0; i < 2000 && hint->thinking(); ++i) {
            hint->waitForAnswer(std::chrono::milliseconds(20));
            frame();
        }
        frames(2);
        for (const MasterStep& s : hint->shown())
            if (s.direction == 0) {
                ++choices;
                EXPECT_NE(hint->ringAt(s.col, s.row), nullptr);
            }
        eng.scenes().loadScene("void");
        frames(2);
    }
    EXPECT_GT(choices, 0) << "no hint took its line by a choice: the rings were not seen";
}

// A whole game played here, opened in the viewer at a late step: its move
// list shows the current turn's row from the start, as it does once the
// steps are walked.
TEST_F(GameSceneFrames, TheViewerOpensAtALateStepWithThatTurnInSight) {
    attach(1920, 1080);
    Board4::getInstance().nonHumanPlayer = 0;
    load();
    for (int k = 0; k < 400 && !endDialogShown(); ++k) ASSERT_TRUE(personActs());
    ASSERT_TRUE(endDialogShown());
    frames(2);
    const std::vector<GameStore::Entry> games = GameStore(GameRecording::gamesFolder()).list();
    ASSERT_EQ(games.size(), 1u);
    const GameFile& game = games[0].game;
    ASSERT_GT(game.game.turns.size(), 12u) << "a list longer than its view";
    Parsed<GameReplay> replay = replayGame(game.game);
    ASSERT_TRUE(replay);
    for (const std::size_t at : {replay.value().size() - 1, replay.value().size() * 2 / 3}) {
        SCOPED_TRACE("step " + std::to_string(at) + " of " + std::to_string(replay.value().size()));
        ViewerSelection::set({games[0].file, game, at});
        eng.scenes().loadScene(kViewerScene);
        frames(3);
        GameViewer* v = eng.world().findComponent<GameViewer>();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->position(), at);
        const std::size_t turn = replay.value().steps[at - 1].turn;
        ASSERT_LT(turn, v->turnRows.size());
        // Heights on the screen (y up) of an object's rectangle.
        auto span = [](const engine::GameObject& o) {
            engine::Vec2 k[4];
            o.getComponent<engine::RectTransform>()->worldCorners(k);
            return std::pair{std::min(k[0].y, k[2].y), std::max(k[0].y, k[2].y)};
        };
        const auto [view0, view1] = span(v->moveList->gameObject());
        const auto [row0, row1] = span(v->turnRows[turn]->gameObject());
        EXPECT_TRUE(row0 >= view0 - 0.5f && row1 <= view1 + 0.5f)
            << "turn " << turn + 1 << " at " << row0 << ".." << row1 << ", the list shows " << view0
            << ".." << view1;
        EXPECT_TRUE(v->turnMarks[turn]->activeSelf());
        frames(20);  // past the page's opening, for the picture
        save("viewer-step-" + std::to_string(at), 1920, 1080);
    }
    ViewerSelection::clear();
}

// A turn's row in the viewer holds the whole turn, however long its chain
// (ten steps here, a chain random play reaches), so the step being shown is
// never cut off at the row's end; in each language, as the list's own
// numbers and markup are the same in all three.
TEST_F(GameSceneFrames, EveryViewerRowHoldsItsWholeTurn) {
    attach(1920, 1080);
    const Parsed<GameFile> game = parseGameFile(
        "Quillon game 1\nWhite: \"Ravo\"\nBlack: \"Noro\"\nTheme: \"SIMPLEWOOD\"\n"
        "Date: 2026-12-01T10:00:00Z\nFirst: white\nVela: none\nResult: unfinished\n\n"
        "1. e2-e3A d4-e5W-e4A\n2. d2-e3A b3-b2A\n3. d1-d2A-c3A-d4W c5-b4A\n"
        "4. f3-f4A-e5W-f5W c4-c3A-d3A-d2W-e2A-e3W-f2A-f3W-g3A-h2A-h3W\n");
    ASSERT_TRUE(game) << game.error().text();
    // Inside the long chain, then at its last step.
    for (const std::size_t at : {18u, 22u}) {
        ViewerSelection::set({"long-chain.txt", game.value(), at});
        eng.scenes().loadScene(kViewerScene);
        frames(3);
        GameViewer* v = eng.world().findComponent<GameViewer>();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->turnRows.size(), 8u);
        for (std::size_t t = 0; t < v->turnRows.size(); ++t) {
            const engine::Text& row = *v->turnRows[t];
            const float room = row.gameObject().getComponent<engine::RectTransform>()->width();
            EXPECT_LE(row.preferredSize(0).x, room) << "step " << at << ", turn " << t + 1;
        }
        frames(20);
        save("viewer-long-chain-" + std::to_string(at), 1920, 1080);
    }
    ViewerSelection::clear();
}
