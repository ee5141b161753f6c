// The board's pictures after a take-back: the same pawns, marks and trails as
// before the step that was taken back, and as a view built fresh on the
// restored board.
#include <algorithm>
#include <tuple>

#include "board_view/BoardRedraw.h"
#include "rules/TakeBack.h"
#include "tests/board_view/BoardFixture.h"

namespace {

// What the view shows: per point the pawn's and the mark's picture (empty
// when hidden), and every live trail copy by place, turn and scale.
struct Picture {
    std::array<std::array<std::string, 9>, 5> pawns, marks;
    std::vector<std::tuple<int, int, int, int>> trails;
    friend bool operator==(const Picture&, const Picture&) = default;
};

std::string shown(const engine::Image* img) {
    return img && img->enabled() ? img->sprite : std::string();
}

// Rounded to whole pixels and degrees, so float noise is no difference.
std::tuple<int, int, int, int> trailOf(engine::GameObject& o) {
    const auto* rt = o.getComponent<engine::RectTransform>();
    const engine::Vec2 p = rt->position();
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
            static_cast<int>(std::lround(rt->localRotation)),
            static_cast<int>(std::lround(rt->localScale.x * 100))};
}

std::string describe(const Picture& p) {
    std::string out;
    for (int r = 0; r < Board::rowsCount; ++r) {
        for (int c = 0; c < Board::colsCount; ++c) {
            out += p.pawns[r][c].empty() ? '.' : p.pawns[r][c].back() == 'e' ? 'w' : 'b';
            out += p.marks[r][c].empty() ? ' ' : p.marks[r][c] == "t_dirty" ? 'd' : 'x';
        }
        out += '\n';
    }
    for (auto [x, y, turn, scale] : p.trails)
        out += "trail " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(turn) +
               " " + std::to_string(scale) + "\n";
    return out;
}

class TakeBackView : public BoardFixture {
protected:
    TakeBack& takeBack = engine::GameObject::create("Rules").addComponent<TakeBack>();
    engine::Subscription redrawn;

    TakeBackView() {
        redrawn = takeBack.onTakenBack.subscribe([this](TakeBackKind) {
            std::vector<TrailStep> steps;
            for (const TakeBack::MovedStep& s : takeBack.movedSteps())
                steps.push_back({s.col, s.row, s.angle, s.count});
            redrawBoardView(*board, steps);
        });
        frame();
    }

    Picture picture() const {
        Picture p;
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) {
                p.pawns[r][c] = shown(spots[r][c]->image.get());
                p.marks[r][c] = shown(marks[r][c]->image.get());
            }
        for (engine::GameObject* o : trails->children())
            if (!o->destroyRequested()) p.trails.push_back(trailOf(*o));
        std::sort(p.trails.begin(), p.trails.end());
        return p;
    }

    // A pawn dragged one step by touch, as a person plays it.
    void dragStep(int col, int row, int toCol, int toRow) {
        drag(col, row, at(toCol, toRow) - at(col, row));
        frame();
    }
};

// White captures east, north, east; then the choice position.
constexpr Drawing kChain = {
    ".b......b", "...b.....", "w.b......", ".........", "........w",
};
constexpr Drawing kChoice = {
    "b........", ".........", "...bw.b..", ".........", "........w",
};

TEST_F(TakeBackView, EachStepTakenBackShowsTheViewOfTheStateBeforeIt) {
    setBoard(kChain, Board::PAWN_IS_WHITE);
    Board4::getInstance().currentPlayer = 2;
    Board4::getInstance().moveCount = 1;
    Board4::getInstance().switchPlayer(1);
    frame();
    std::vector<Picture> before;
    const std::array<std::array<int, 4>, 3> steps = {{{0, 2, 1, 2}, {1, 2, 1, 1}, {1, 1, 2, 1}}};
    for (const auto& s : steps) {
        before.push_back(picture());
        dragStep(s[0], s[1], s[2], s[3]);
        ASSERT_EQ(pawnAt(s[2], s[3]), Board::PAWN_IS_WHITE) << "the drag did not move the pawn";
    }
    ASSERT_GT(picture().trails.size(), before[2].trails.size());
    for (size_t i = steps.size(); i-- > 0;) {
        ASSERT_TRUE(takeBack.takeBackStep());
        // At once, before any frame runs: a take-back between frames shows no stale picture.
        const Picture now = picture();
        EXPECT_EQ(now, before[i]) << "after taking back step " << i << "\n"
                                  << describe(now) << "instead of\n"
                                  << describe(before[i]);
        frames(2);
        EXPECT_EQ(picture(), before[i]) << describe(picture());
    }
}

TEST_F(TakeBackView, ChoiceTakenBackShowsTheWaitingMarksAgain) {
    setBoard(kChoice, Board::PAWN_IS_WHITE);
    Board4::getInstance().currentPlayer = 2;
    Board4::getInstance().moveCount = 1;
    Board4::getInstance().switchPlayer(1);
    frame();
    dragStep(4, 2, 5, 2);
    ASSERT_TRUE(Board4::getInstance().isWaitingCapture);
    const Picture waiting = picture();
    tap(at(6, 2));  // the approach
    frame();
    ASSERT_EQ(pawnAt(6, 2), Board::PAWN_IS_NONE);
    ASSERT_TRUE(takeBack.takeBackStep());
    frame();
    EXPECT_EQ(picture(), waiting) << describe(picture()) << "instead of\n" << describe(waiting);

    // A view built now on the restored board shows the same points and marks.
    engine::GameObject& fresh = engine::GameObject::create("Fresh", canvas);
    std::array<std::array<Spot*, 9>, 5> freshSpots{};
    std::array<std::array<Status*, 9>, 5> freshMarks{};
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) {
            engine::GameObject& o = engine::GameObject::create("P", &fresh);
            BoardLayout::placePoint(o.addComponent<engine::RectTransform>(), c, r);
            Spot& s = o.addComponent<Spot>();
            s.col = c;
            s.row = r;
            s.whiteSprite = "t_pawn_white";
            s.blackSprite = "t_pawn_black";
            freshSpots[r][c] = &s;
            engine::GameObject& m = engine::GameObject::create("M", &fresh);
            BoardLayout::placePoint(m.addComponent<engine::RectTransform>(), c, r);
            Status& st = m.addComponent<Status>();
            st.col = c;
            st.row = r;
            st.isDirty = "t_dirty";
            st.markedForDeath = "t_waiting";
            freshMarks[r][c] = &st;
        }
    frames(2);
    const Picture restored = picture();
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) {
            EXPECT_EQ(shown(freshSpots[r][c]->image.get()), restored.pawns[r][c]) << c << "," << r;
            EXPECT_EQ(shown(freshMarks[r][c]->image.get()), restored.marks[r][c]) << c << "," << r;
        }
}

}  // namespace
