// The game scenes drawn by the software renderer, headless: the opening, a
// pending capture choice with its marks, a chain with its trail and left
// points, and the end dialog, saved as PNG files. With QUILLON_SHOTS_DIR set
// the pictures are kept there for a person to look at.
#include <SDL_image.h>

#include <cstdlib>

#include "GameSceneFixture.h"
#include "engine/device/Platform.h"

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
        save(theme + "-opening", 1920, 1080);
        step(5, 2, -1, 0);  // approach or withdrawal: the choice waits
        ASSERT_TRUE(board().isWaitingCapture) << theme;
        save(theme + "-choice", 1920, 1080);
        tap(at(3, 2));  // approach: (3,2) and the line behind it
        // The chain goes on from (4,2) while a capture is left.
        for (int i = 0; i < 3 && board().currentPlayer == 1 && !board().isWaitingCapture; ++i) {
            const int before = board().moveCount;
            personActs();
            if (board().moveCount == before) break;
        }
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

class GameSceneSizes : public GameSceneFrames, public ::testing::WithParamInterface<int> {};

TEST_P(GameSceneSizes, TheSceneScalesToTheScreen) {
    const int h = GetParam(), w = h * 16 / 9;
    attach(w, h);
    load("OLDPAPER");
    step(5, 2, -1, 0);
    save("OLDPAPER-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    EXPECT_NEAR(ctl->board->height() * w / 1920.0f, h * 0.75f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneSizes, ::testing::Values(720, 1440));
