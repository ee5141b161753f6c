#pragma once
// A game board on a running engine, headless: a 1000 x 600 board rectangle
// on a 1920 x 1080 canvas (one reference unit = one screen pixel), its 45
// points laid out by BoardLayout, each with its Spot, rubber band (eight
// beads), mark and trail components, a trail container and line template,
// the touch area under the points that takes taps on empty points, and the
// two players' end-of-turn controls. Pointer events go through a
// PointerRouter over the world at the points' screen positions; time moves
// only when a test runs frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "board_view/BoardLayout.h"
#include "board_view/ComboFX.h"
#include "board_view/Elastic.h"
#include "board_view/FxGlobalManager.h"
#include "board_view/GameDescriptor.h"
#include "board_view/PlayerControls.h"
#include "board_view/Spot.h"
#include "board_view/Status.h"
#include "board_view/TapToMove.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "rules/board/Board4.h"

// Five rows of nine characters, row 0 first: 'w' white, 'b' black, else empty.
using Drawing = std::array<const char*, 5>;

// Puts the main board in a drawn position with `player` to move at the start
// of the turn, recomputed as after a turn switch.
inline void setBoard(const Drawing& rows, int player) {
    Board4& b = Board4::getInstance();
    b.reset();
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c)
            b.board[r][c] = rows[r][c] == 'w'   ? Board::PAWN_IS_WHITE
                            : rows[r][c] == 'b' ? Board::PAWN_IS_BLACK
                                                : Board::PAWN_IS_NONE;
    b.currentPlayer = static_cast<uint8_t>(player);
    b.updateBoard();
}

inline uint32_t pawnAt(int col, int row) {
    return Board4::getInstance().getPawnAt(col, row) & Board::MASK_PAWN;
}

// Positions computed through anchors and transforms are exact only to float rounding.
#define EXPECT_AT(actual, expected)                        \
    do {                                                   \
        const engine::Vec2 a_ = (actual), e_ = (expected); \
        EXPECT_NEAR(a_.x, e_.x, 1e-3) << #actual;          \
        EXPECT_NEAR(a_.y, e_.y, 1e-3) << #actual;          \
    } while (0)

// Every stored setting in a file of the test's own, empty at the start.
inline void freshSettings() {
    engine::Settings::useFile(std::filesystem::path(::testing::TempDir()) /
                              ("board_view_settings_" + std::to_string(::getpid()) + ".json"))
        .deleteAll();
}

class BoardFixture : public ::testing::Test {
protected:
    static constexpr engine::Vec2 kBoardCentre{960.0f, 540.0f};

    BoardFixture() {
        engine::Screen::set(1920, 1080);
        engine::Input::instance().reset();
        freshSettings();
        Board4& b = Board4::getInstance();
        b.nonHumanPlayer = 0;
        b.velaMasterPlayer = 0;
        b.reset();
        GameDescriptor::getInstance().whiteSprite.clear();
        GameDescriptor::getInstance().blackSprite.clear();

        canvas = &engine::GameObject::create("Canvas");
        canvas->addComponent<engine::RectTransform>().stretch();
        canvas->addComponent<engine::Canvas>();

        board = &engine::GameObject::create("Board", canvas);
        board->addComponent<engine::RectTransform>().place({0, 0}, kBoardCentre, {1000, 600});
        board->addComponent<engine::Image>().raycastTarget = false;

        line = &engine::GameObject::create("Line", canvas);
        line->addComponent<engine::RectTransform>();
        line->addComponent<engine::Image>().sprite = "t_trail";
        line->setActive(false);  // the template waits hidden

        taps = &engine::GameObject::create("Tap area", board);
        taps->addComponent<engine::RectTransform>().stretch();
        taps->addComponent<TapToMove>();

        trails = &engine::GameObject::create("Trails", board);
        trails->addComponent<engine::RectTransform>().stretch();

        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) makeMark(c, r);
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) makePoint(c, r);

        endTurn[0] = &makeControl("EndTurnWhite", 1, 2, {200, 540});
        endTurn[1] = &makeControl("EndTurnBlack", 2, 1, {1720, 540});
        frame();  // every component starts
    }

    // One frame of 0.02 s, so each frame runs exactly one fixed step.
    void frame() { eng.runFrame(0.02); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    Spot& spot(int col, int row) { return *spots[row][col]; }
    Status& mark(int col, int row) { return *marks[row][col]; }
    engine::Vec2 at(int col, int row) const {
        return BoardLayout::pointCentre(*board->getComponent<engine::RectTransform>(), col, row);
    }
    engine::Vec2 beadPosition(int col, int row, int k) {
        return beads[row][col][k]->getComponent<engine::RectTransform>()->position();
    }

    // The primary pointer, as the platform feeds it: Input's state first,
    // then the router.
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
    // Press on a point, drag by `by` (screen pixels) in two moves, release.
    void drag(int col, int row, engine::Vec2 by) {
        const engine::Vec2 from = at(col, row);
        press(from);
        moveTo(from + by * 0.5f);
        moveTo(from + by);
        release(from + by);
    }
    void tap(engine::Vec2 p) {
        press(p);
        release(p);
    }

    // Drag images ("pawn c r") alive and not being destroyed.
    int dragImages() const {
        int n = 0;
        for (engine::GameObject* o : board->children())
            if (o->name().rfind("pawn ", 0) == 0 && !o->destroyRequested()) ++n;
        return n;
    }
    int trailCopies() const {
        int n = 0;
        for (engine::GameObject* o : trails->children())
            if (!o->destroyRequested()) ++n;
        return n;
    }

    engine::Engine eng;
    engine::PointerRouter router{eng.world()};
    engine::GameObject* canvas = nullptr;
    engine::GameObject* board = nullptr;
    engine::GameObject* line = nullptr;
    engine::GameObject* trails = nullptr;
    engine::GameObject* taps = nullptr;
    std::array<std::array<Spot*, 9>, 5> spots{};
    std::array<std::array<Status*, 9>, 5> marks{};
    std::array<std::array<std::array<engine::GameObject*, 8>, 9>, 5> beads{};
    std::array<engine::GameObject*, 2> endTurn{};

private:
    void makeMark(int c, int r) {
        engine::GameObject& o = engine::GameObject::create(
            "Status " + std::to_string(c) + " " + std::to_string(r), board);
        BoardLayout::placePoint(o.addComponent<engine::RectTransform>(), c, r);
        Status& s = o.addComponent<Status>();
        s.col = c;
        s.row = r;
        s.isDirty = "t_dirty";
        s.markedForDeath = "t_waiting";
        s.selected = "t_selected";
        marks[r][c] = &s;
    }
    void makePoint(int c, int r) {
        engine::GameObject& o = engine::GameObject::create(
            "Spot " + std::to_string(c) + " " + std::to_string(r), board);
        BoardLayout::placePoint(o.addComponent<engine::RectTransform>(), c, r);
        Spot& s = o.addComponent<Spot>();
        s.col = c;
        s.row = r;
        s.whiteSprite = "t_pawn_white";
        s.blackSprite = "t_pawn_black";
        s.errorSprite = "t_pawn_error";
        spots[r][c] = &s;
        Elastic& e = o.addComponent<Elastic>();
        engine::Ref<engine::GameObject>* slots[8] = {&e.go0, &e.go1, &e.go2, &e.go3,
                                                     &e.go4, &e.go5, &e.go6, &e.go7};
        for (int k = 0; k < 8; ++k) {
            engine::GameObject& bead = engine::GameObject::create(
                "Bead " + std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(k),
                board);
            auto& beadRt = bead.addComponent<engine::RectTransform>();
            beadRt.place({0, 0}, {}, {30, 30});
            beadRt.setPosition(Elastic::kParked);
            bead.addComponent<engine::Image>().raycastTarget = false;
            *slots[k] = &bead;
            beads[r][c][k] = &bead;
        }
        ComboFX& fx = o.addComponent<ComboFX>();
        fx.col = c;
        fx.row = r;
        fx.container = trails;
        FxGlobalManager& draw = o.addComponent<FxGlobalManager>();
        draw.FxContainer = trails;
        draw.go1 = line;
    }
    engine::GameObject& makeControl(const std::string& name, int owner, int passesTo,
                                    engine::Vec2 where) {
        engine::GameObject& o = engine::GameObject::create(name, canvas);
        o.addComponent<engine::RectTransform>().place({0, 0}, where, {120, 120});
        o.addComponent<engine::Image>();
        o.addComponent<engine::Animator>();
        o.addComponent<FilterPlayer>().owner = owner;
        o.addComponent<SwitchPlayer>().playerColor = passesTo;
        return o;
    }
};
