// play_shots FOLDER: the game scene as a person plays it by taps, headless,
// saved as FOLDER/<moment>.png: a pawn tapped and waiting for its
// destination (each theme), the tapped move made, the turn ended by itself,
// the capture choice's prompt (each language) and the computer's last turn
// still drawn when the person's turn starts. For looking at by eye; it
// checks nothing.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "localization/TextLocalization.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/scenes/ShotsStart.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Game {
    Engine eng;
    Platform* platform = nullptr;
    GameSceneController* ctl = nullptr;

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.runFrame(1.0 / 60.0);
    }
    void pointer(Vec2 p, bool down, int phase) {
        Input::instance().setPointer(p, down);
        PointerRouter& r = platform->router();
        if (phase == 0) r.pointerDown(0, p);
        if (phase == 1) r.pointerMove(0, p);
        if (phase == 2) r.pointerUp(0, p);
    }
    void tap(int col, int row) {
        const Vec2 p = ctl->pointOnScreen(col, row);
        pointer(p, true, 0);
        frames(2);
        pointer(p, false, 2);
        frames(2);
    }
    void press(const Ref<Button>& b) {
        if (!b) return;
        Vec2 k[4];
        b->gameObject().getComponent<RectTransform>()->worldCorners(k);
        const Vec2 p{(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
        pointer(p, true, 0);
        frames(2);
        pointer(p, false, 2);
        frames(2);
    }
    // `player` gives up through the pause menu on its side.
    void giveUp(int player) {
        press(ctl->pauseButton[player - 1]);
        frames(10);
        press(ctl->giveUpButton);
        frames(10);
        press(ctl->confirmGiveUp[player - 1]);
        frames(30);
    }
    void drag(int col, int row, int dCol, int dRow) {
        const Vec2 from = ctl->pointOnScreen(col, row),
                   to = ctl->pointOnScreen(col + dCol, row + dRow);
        pointer(from, true, 0);
        frames(1);
        for (int k = 1; k <= 4; ++k) pointer(from + (to - from) * (k / 4.0f), true, 1);
        frames(1);
        pointer(to, false, 2);
        frames(2);
    }
};

// One game scene on its own engine and platform, set up by `prepare`, then
// played by `play`.
int shoot(const fs::path& assets, const char* theme, const char* language, const char* black,
          const std::function<void(Game&, const std::function<void(const std::string&)>&)>& play,
          const fs::path& out) {
    Game g;
    PlatformOptions o;
    o.headless = true;
    o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / theme};
    Platform platform(o);
    if (!platform.attach(g.eng)) return 1;
    g.platform = &platform;
    registerScenes(g.eng.scenes());
    Settings& s = Settings::instance();
    s.setString("Langue", language);
    s.setString("nameJWhite", "Rova");
    s.setString("nameJBlack", black);
    s.setInt("playerMain", 1);
    s.setInt("isOnline", 0);
    s.setString("velaActive", "Riatra");  // a series before this one registered its winner
    Board4::getInstance().nonHumanPlayer = 0;
    g.eng.scenes().loadScene(theme);
    g.frames(20);
    g.ctl = g.eng.world().findComponent<GameSceneController>();
    if (!g.ctl) return 1;
    play(g, [&](const std::string& name) {
        const fs::path file = out / (name + ".png");
        if (!platform.saveScreenshot(file.string()))
            std::fprintf(stderr, "not saved: %s\n", file.c_str());
    });
    g.eng.scenes().loadScene("void");
    g.frames(2);
    platform.detach(g.eng);
    TextLocalization::Reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path& out = *folder;
    const fs::path assets(QUILLON_ASSETS);
    int failed = 0;

    // A tapped pawn on every theme; on the first, the move and its end.
    for (std::string_view theme : kGameThemes) {
        const std::string t(theme);
        failed |= shoot(
            assets, t.c_str(), "English", "Soa",
            [&](Game& g, const auto& save) {
                g.tap(4, 3);
                g.frames(3);
                save(t + "-1-tapped");
                if (t != "SIMPLEWOOD") return;
                g.tap(4, 2);  // the empty centre: takes (4,1) and (4,0)
                g.frames(4);
                save(t + "-2-moved");
                for (int i = 0; i < 120 && Board4::getInstance().currentPlayer == 1; ++i)
                    g.frames(1);
                g.frames(6);
                save(t + "-3-ended-by-itself");
            },
            out);
    }

    // The capture choice's prompt, in each language.
    for (const char* language : {"Français", "English", "Malagasy"}) {
        failed |= shoot(
            assets, "SIMPLEWOOD", language, "Soa",
            [&](Game& g, const auto& save) {
                g.drag(5, 2, -1, 0);  // approach (3,2) or withdrawal (6,2)
                g.frames(20);
                save(std::string("choice-") + language);
            },
            out);
    }

    // A series of two under the vela rule, in each language: white wins the
    // first and is taken as vela master, plays again under the rule and loses.
    for (const char* language : {"Français", "English", "Malagasy"}) {
        failed |= shoot(
            assets, "SIMPLEWOOD", language, "Soa",
            [&](Game& g, const auto& save) {
                g.giveUp(2);
                save(std::string("series-1-end-") + language);
                g.press(g.ctl->velaButton);
                g.frames(10);
                save(std::string("series-1-vela-taken-") + language);
                g.press(g.ctl->playAgainButton);
                g.frames(30);
                g.ctl = g.eng.world().findComponent<GameSceneController>();
                if (!g.ctl) return;
                save(std::string("series-2-start-") + language);
                g.giveUp(1);
                save(std::string("series-2-end-") + language);
            },
            out);
    }

    // Against a computer character: its last turn stays drawn for the person.
    failed |= shoot(
        assets, "MICROCOSMOS", "English", "Glutton(AI)",
        [&](Game& g, const auto& save) {
            Board4& b = Board4::getInstance();
            g.tap(4, 3);
            g.tap(4, 2);
            for (int i = 0; i < 3000 && b.currentPlayer != 2; ++i) g.frames(1);
            for (int i = 0; i < 3000 && b.currentPlayer != 1; ++i) g.frames(1);
            g.frames(30);
            save("computer-last-turn");
        },
        out);
    return failed;
}
