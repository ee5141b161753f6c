#pragma once
// A game scene loaded on a headless engine (no platform: nothing is drawn),
// 1920 x 1080, with time moved by hand in frames of 0.02 s and pointer events
// fed at the screen positions of the board's points and the scene's controls.
// A scripted person plays by the same drags and touches a player would make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "board_view/BoardLayout.h"
#include "board_view/EndGameManager.h"
#include "board_view/GameDescriptor.h"
#include "board_view/PauseManager.h"
#include "board_view/Spot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "localization/GameInit.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/SceneRegistry.h"

inline void freshGameSettings() {
    engine::Settings::useFile(std::filesystem::path(::testing::TempDir()) /
                              ("game_scene_settings_" + std::to_string(::getpid()) + ".json"))
        .deleteAll();
}

class GameSceneFixture : public ::testing::Test {
protected:
    GameSceneFixture() {
        // The scene saves games into the data folder: never a real home's.
        engine::StorageFolders::setDataDir(dataDir);
        engine::Resources::setRoot(QUILLON_ASSETS);
        engine::Screen::set(1920, 1080);
        engine::Input::instance().reset();
        freshGameSettings();
        // The scene's texts in English unless a test picks another language.
        engine::Settings::instance().setString(GameInit::kLanguageKey, "English");
        Board4& b = Board4::getInstance();
        b.nonHumanPlayer = 0;
        b.velaMasterPlayer = 0;
        b.reset();
        GameDescriptor::getInstance().whiteSprite.clear();
        GameDescriptor::getInstance().blackSprite.clear();
        PauseManager::isPaused = false;
        registerScenes(eng.scenes());
    }
    ~GameSceneFixture() override {
        PauseManager::isPaused = false;
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        engine::StorageFolders::setDataDir({});
    }

    void load(const std::string& theme = "SIMPLEWOOD") {
        eng.scenes().loadScene(theme);
        frames(3);
        ctl = eng.world().findComponent<GameSceneController>();
        ASSERT_NE(ctl, nullptr);
    }

    void frame() { eng.runFrame(0.02); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Runs frames until `done` holds, at most `limit` frames; true when it held.
    template <class F>
    bool runUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    Board4& board() { return Board4::getInstance(); }
    uint32_t pawnAt(int col, int row) { return board().getPawnAt(col, row) & Board::MASK_PAWN; }
    engine::Vec2 at(int col, int row) const { return ctl->pointOnScreen(col, row); }
    // A row of the board on the screen, in pixels (the board's reference
    // size scaled to the screen).
    float cell() const {
        engine::Vec2 k[4];
        ctl->board->worldCorners(k);
        return std::abs(k[2].y - k[0].y) / Board::rowsCount;
    }

    void press(engine::Vec2 p) {
        engine::Input::instance().setPointer(p, true);
        router.pointerDown(0, p);
    }
    void moveTo(engine::Vec2 p) {
        engine::Input::instance().setPointer(p, true);
        router.pointerMove(0, p);
    }
    void release(engine::Vec2 p) {
        engine::Input::instance().setPointer(p, false);
        router.pointerUp(0, p);
    }
    void tap(engine::Vec2 p) {
        press(p);
        release(p);
        frame();
    }
    // Press on a point, drag by `by` (screen pixels) in steps, release, one frame.
    void drag(int col, int row, engine::Vec2 by) {
        const engine::Vec2 from = at(col, row);
        press(from);
        frame();
        for (int k = 1; k <= 4; ++k) moveTo(from + by * (k / 4.0f));
        frame();
        release(from + by);
        frame();
    }
    // A drag of one step towards a neighbour, as long as the points are apart.
    void step(int col, int row, int dCol, int dRow) {
        drag(col, row, engine::Vec2{dCol * cell(), -dRow * cell()});
    }
    engine::Vec2 centre(const engine::Component& c) const {
        engine::Vec2 k[4];
        c.gameObject().getComponent<engine::RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    void click(const engine::Ref<engine::Button>& b) {
        ASSERT_TRUE(b) << "no such button";
        tap(centre(*b));
    }
    void endTurn(int player) {
        tap(centre(*ctl->endTurn[player - 1]->getComponent<engine::RectTransform>()));
    }
    bool endDialogShown() const {
        return ctl->endDialog && ctl->endDialog->gameObject().activeInHierarchy();
    }

    // One step of the person to move: the legal step that removes the most
    // opposing pawns (the first found among equals), a touch on a marked pawn
    // when a choice is pending, or the end-of-turn control when the turn can
    // only end. False when nothing could be done.
    bool personActs() {
        Board4& b = board();
        const int me = b.currentPlayer;
        if (b.isWaitingCapture) {
            for (int r = 0; r < Board::rowsCount; ++r)
                for (int c = 0; c < Board::colsCount; ++c)
                    if (b.getPawnAt(c, r) & Board::POSITION_IS_WAITING_CAPTURE) {
                        tap(at(c, r));
                        return true;
                    }
            return false;
        }
        struct Best {
            int col, row, dCol, dRow, score;
        };
        std::optional<Best> best;
        const int them = ~me & 3;
        const int before = b.countPawn(them);
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) {
                if ((b.getPawnAt(c, r) & Board::MASK_PAWN) != static_cast<uint32_t>(me)) continue;
                if (!(b.getPawnAt(c, r) & Board::PAWN_IS_ACTIVE)) continue;
                for (const auto& d : Spot::kDirections) {
                    Board copy = static_cast<const Board&>(b);
                    if (copy.move(c, r, Board::computeDirection(c, r, c + d.dCol, r + d.dRow)) != 0)
                        continue;
                    const int gain =
                        before - copy.countPawn(them) + (copy.isWaitingCapture ? 1 : 0);
                    // Without a capture: head for the nearest opposing pawn, so
                    // an end game between few pawns closes instead of circling.
                    int nearest = 99;
                    for (int rr = 0; rr < Board::rowsCount; ++rr)
                        for (int cc = 0; cc < Board::colsCount; ++cc)
                            if ((copy.getPawnAt(cc, rr) & Board::MASK_PAWN) ==
                                static_cast<uint32_t>(them))
                                nearest = std::min(nearest, std::max(std::abs(cc - c - d.dCol),
                                                                     std::abs(rr - r - d.dRow)));
                    const int score = gain * 100 - nearest;
                    if (!best || score > best->score) best = Best{c, r, d.dCol, d.dRow, score};
                }
            }
        if (best) {
            step(best->col, best->row, best->dCol, best->dRow);
            return true;
        }
        if (b.moveCount > 0) {
            endTurn(me);
            return b.currentPlayer != me;
        }
        return false;
    }

    static std::filesystem::path testDataDir() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return std::filesystem::path(::testing::TempDir()) /
               ("game_scene_data_" + std::to_string(::getpid()) + "_" + name);
    }
    const std::filesystem::path dataDir = testDataDir();
    engine::Engine eng;
    engine::PointerRouter router{eng.world()};
    GameSceneController* ctl = nullptr;
};
