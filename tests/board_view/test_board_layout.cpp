// The board geometry shared by every theme's picture.
#include "BoardFixture.h"

using engine::Vec2;

TEST(BoardLayout, PointsSitWhereTheBoardPicturesDrawThem) {
    // On a 1000 x 600 rectangle with its bottom-left corner at the origin the
    // view box's y-down coordinates turn over: y = 600 - (100 + 100 row).
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_AT(BoardLayout::pointCentre({0, 0}, {1000, 600}, c, r),
                      (Vec2{100.0f + 100.0f * c, 500.0f - 100.0f * r}));
    // A board drawn at half size elsewhere keeps its points in proportion.
    EXPECT_AT(BoardLayout::pointCentre({20, 40}, {500, 300}, 8, 0), (Vec2{470, 290}));
    EXPECT_AT(BoardLayout::pointSize({1350, 810}), (Vec2{135, 135}));
}

TEST_F(BoardFixture, EveryPointObjectIsCentredOnItsPointAndFillsItsCell) {
    auto* rt = board->getComponent<engine::RectTransform>();
    // The board rectangle: centred at (960, 540), so its top-left point (0, 0)
    // is at (460 + 100, 840 - 100).
    EXPECT_AT(at(0, 0), (Vec2{560, 740}));
    EXPECT_AT(at(8, 4), (Vec2{1360, 340}));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c) {
            const auto* point = spot(c, r).gameObject().getComponent<engine::RectTransform>();
            EXPECT_AT(point->position(), at(c, r));
            EXPECT_NEAR(point->width(), 100.0f, 1e-3);
            EXPECT_NEAR(point->height(), 100.0f, 1e-3);
        }
    // Moved and resized, the board takes its points along.
    rt->place({0, 0}, {700, 500}, {1350, 810});
    const auto* corner = spot(8, 4).gameObject().getComponent<engine::RectTransform>();
    const Vec2 want = BoardLayout::pointCentre({700 - 675, 500 - 405}, {1350, 810}, 8, 4);
    EXPECT_AT(corner->position(), want);
    EXPECT_NEAR(corner->height(), 135.0f, 1e-3);
    // A turned board: its world points turn with it.
    rt->localRotation = 180.0f;
    const Vec2 turned = BoardLayout::pointCentre(*rt, 0, 0);
    EXPECT_NEAR(turned.x, 700 + (700 - BoardLayout::pointCentre({25, 95}, {1350, 810}, 0, 0).x),
                1e-2);
    EXPECT_NEAR(turned.y, 500 + (500 - BoardLayout::pointCentre({25, 95}, {1350, 810}, 0, 0).y),
                1e-2);
}
