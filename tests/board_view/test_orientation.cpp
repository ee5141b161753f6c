// A person playing black against a white computer: the game start turns the
// view to landscape-right, and drags made on the turned device still move
// the pawns the way the person sees them move.
#include <SDL.h>

#include "BoardFixture.h"
#include "board_view/Laka.h"
#include "engine/core/Log.h"
#include "engine/device/Platform.h"
#include "engine/input/SdlEventPump.h"

using engine::Vec2;

class TurnedView : public BoardFixture {
protected:
    TurnedView() {
        engine::PlatformOptions o;
        o.headless = true;
        platform = std::make_unique<engine::Platform>(o);
        EXPECT_TRUE(platform->attach(eng));
    }
    ~TurnedView() override {
        Laka::setScreenOrientation(engine::Orientation::LandscapeLeft);
        platform->detach(eng);
    }
    // Window pixels (y down), as SDL reports the mouse.
    void mouse(Uint32 type, Vec2 window) {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(window.x), y = static_cast<int>(window.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        platform->events().handle(e);
    }
    // Where a point of the interface shows on the turned window.
    static Vec2 windowOf(Vec2 screen) { return {1920.0f - screen.x, screen.y}; }

    std::unique_ptr<engine::Platform> platform;
};

TEST_F(TurnedView, DragsOnTheTurnedDeviceMoveThePawnsAsTheyLook) {
    engine::Settings::instance().setInt("playerMain", 1);
    Board4::getInstance().nonHumanPlayer = 1;  // the computer plays white
    engine::GameObject& starter = engine::GameObject::create("GameStart");
    engine::LogCapture log;
    Laka& laka = starter.addComponent<Laka>();
    frame();
    EXPECT_TRUE(log.contains("rotate "));
    EXPECT_TRUE(laka.hasRotated);
    EXPECT_EQ(platform->graphics().orientation(), engine::Orientation::LandscapeRight);
    EXPECT_EQ(engine::Screen::orientation(), engine::Orientation::LandscapeRight);

    struct Case {
        const char* what;
        Vec2 byOnWindow;  // the finger's way on the device, y down
        int col, row;     // where black's pawn from (3, 1) lands
    } cases[] = {
        {"up the device, away from the person: towards white", {0, -100}, 3, 2},
        {"to the person's right", {100, 0}, 2, 1},
        {"down-left, towards the person's own corner", {-100, 100}, 4, 0},
    };
    for (const Case& c : cases) {
        setBoard({"b........", "...b.....", ".........", ".........", "........w"}, 2);
        frame();
        const Vec2 from = windowOf(at(3, 1));
        mouse(SDL_MOUSEBUTTONDOWN, from);
        mouse(SDL_MOUSEMOTION, from + c.byOnWindow * 0.5f);
        engine::GameObject* lifted = board->findChild("pawn 3 1");
        ASSERT_NE(lifted, nullptr) << c.what;
        // The lifted pawn is drawn under the finger on the turned view.
        EXPECT_AT(windowOf(lifted->getComponent<engine::RectTransform>()->position()),
                  from + c.byOnWindow * 0.5f);
        mouse(SDL_MOUSEMOTION, from + c.byOnWindow);
        mouse(SDL_MOUSEBUTTONUP, from + c.byOnWindow);
        EXPECT_EQ(pawnAt(c.col, c.row), Board::PAWN_IS_BLACK) << c.what;
        EXPECT_EQ(pawnAt(3, 1), Board::PAWN_IS_NONE) << c.what;
    }

    starter.setActive(false);  // leaving the game
    EXPECT_FALSE(laka.hasRotated);
    EXPECT_EQ(platform->graphics().orientation(), engine::Orientation::LandscapeLeft);
}
