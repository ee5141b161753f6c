// The take-back control of the game scene, used by touch like the rest of the
// scene, with time driven by hand.
#include <filesystem>

#include "ai/IAPlayer.h"
#include "ai/master/MasterPlayer.h"
#include "board_view/PawnMotion.h"
#include "engine/ui/Graphic.h"
#include "rules/TakeBack.h"
#include "rules/record/GameInProgress.h"
#include "rules/record/GameRecorder.h"
#include "scenes/GameRecording.h"
#include "scenes/TakeBackControls.h"
#include "scenes/UiKit.h"
#include "tests/scenes/GameSceneFixture.h"

namespace {

class TakeBackScene : public GameSceneFixture {
protected:
    TakeBackControls* controls = nullptr;

    void loadGame() {
        load();
        controls = eng.world().findComponent<TakeBackControls>();
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(controls->button[0] && controls->button[1]);
    }
    engine::Button& takeBackButton(int player) { return *controls->button[player - 1]; }
    bool enabled(int player) { return takeBackButton(player).interactable; }
    void takeBack(int player) { click(controls->button[player - 1]); }
    // The tints the control is drawn with this frame: its face's and its caption's.
    engine::Color faceTint(int player) { return takeBackButton(player).targetGraphic->tint; }
    engine::Color captionTint(int player) {
        auto* dim = takeBackButton(player).gameObject().getComponent<uikit::LabelDimmer>();
        return dim && dim->label ? dim->label->tint : engine::Color{};
    }
    // Nobody plays black on its own: the test moves for the character.
    void silenceComputers() {
        for (IAPlayer* p : eng.world().findComponents<IAPlayer>()) p->setEnabled(false);
        for (MasterPlayer* p : eng.world().findComponents<MasterPlayer>()) p->setEnabled(false);
    }
};

bool sameColour(engine::Color a, engine::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(TakeBackScene, APersonTakesBackTheStepOfTheirTurnByTouch) {
    loadGame();
    EXPECT_FALSE(enabled(1)) << "nothing to take back at the start";
    EXPECT_FALSE(enabled(2));
    const BoardState start = board().state();
    step(4, 3, 0, -1);  // north, takes (4, 1) and (4, 0)
    ASSERT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    ASSERT_EQ(pawnAt(4, 0), Board::PAWN_IS_NONE);
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2)) << "only the player to move";
    takeBack(1);
    EXPECT_TRUE(board().state() == start);
    EXPECT_EQ(pawnAt(4, 3), Board::PAWN_IS_WHITE);
    EXPECT_EQ(pawnAt(4, 1), Board::PAWN_IS_BLACK);
    EXPECT_FALSE(enabled(1));
    // A different step, then the end of the turn: that turn stays.
    step(3, 3, 1, -1);
    ASSERT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE);
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    const BoardState blackStart = board().state();
    EXPECT_FALSE(enabled(1));
    EXPECT_FALSE(enabled(2));
    takeBack(1);
    takeBack(2);
    EXPECT_TRUE(board().state() == blackStart);
}

// The scene's recorder loses the step too.
TEST_F(TakeBackScene, TheScenesRecorderFollows) {
    loadGame();
    ASSERT_TRUE(ctl->recorder);
    GameRecorder& recorder = *ctl->recorder;
    board().reset();  // a game the recorder sees from its start
    board().switchPlayer(1);
    frame();
    step(4, 3, 0, -1);
    ASSERT_EQ(recorder.moveText(), "1. e2-e3A\n");
    takeBack(1);
    EXPECT_EQ(recorder.moveText(), "");
}

// The last pawn taken and the step taken back before the referee looks: the
// game goes on.
TEST_F(TakeBackScene, TakingBackTheLastCaptureKeepsTheGameGoing) {
    loadGame();
    Board4& b = board();
    b.reset();
    for (auto& line : b.board) line.fill(0);
    b.board[2][0] = Board::PAWN_IS_WHITE;
    b.board[2][2] = Board::PAWN_IS_BLACK;
    b.board[4][8] = Board::PAWN_IS_WHITE;
    b.currentPlayer = 2;
    b.moveCount = 1;
    b.switchPlayer(1);
    frame();
    step(0, 2, 1, 0);  // takes black's only pawn
    ASSERT_EQ(b.countPawn(Board::PAWN_IS_BLACK), 0);
    takeBack(1);
    ASSERT_EQ(b.countPawn(Board::PAWN_IS_BLACK), 1);
    frames(150);  // three seconds, twice the referee's delay
    EXPECT_FALSE(endDialogShown());
}

// Against a character: before moving, the person takes back the computer's
// turn and their own; the computer does not move again until the person has.
TEST_F(TakeBackScene, TurnPairAgainstAComputer) {
    engine::Settings::instance().setString("nameJBlack", "CareFree(AI)");
    loadGame();
    ASSERT_EQ(board().nonHumanPlayer, 2);
    const BoardState whiteStart = board().state();
    step(4, 3, 0, -1);
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    EXPECT_FALSE(enabled(1)) << "the computer's turn";
    EXPECT_FALSE(enabled(2)) << "the computer's control";
    ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000))
        << "the computer did not play";
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2));
    takeBack(1);
    EXPECT_TRUE(board().state() == whiteStart);
    EXPECT_FALSE(enabled(1)) << "no earlier turn";

    int switches = 0;
    auto counted = board().onPlayerSwitched.subscribe([&](int) { ++switches; });
    frames(500);  // ten seconds: the computer's turn would long be over
    EXPECT_TRUE(board().state() == whiteStart);
    EXPECT_EQ(switches, 0);

    step(3, 3, 1, -1);
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    EXPECT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000))
        << "the computer plays its next turn";
}

TEST_F(TakeBackScene, HiddenInAnOnlineGame) {
    loadGame();
    EXPECT_TRUE(takeBackButton(1).gameObject().activeInHierarchy());
    EXPECT_TRUE(takeBackButton(2).gameObject().activeInHierarchy());
    // The same game scene made for an online game (without a game room: both
    // colours stay playable here).
    engine::Settings::instance().setInt("isOnline", 1);
    loadGame();
    step(4, 3, 0, -1);
    frame();
    EXPECT_FALSE(takeBackButton(1).gameObject().activeInHierarchy());
    EXPECT_FALSE(takeBackButton(2).gameObject().activeInHierarchy());
    const BoardState before = board().state();
    controls->takeBack->takeBackStep();
    EXPECT_TRUE(board().state() == before);
    engine::Settings::instance().setInt("isOnline", 0);
}

// The frame that enables or disables the control draws it so: a control
// that takes touches never looks grey, nor a dead one live.
TEST_F(TakeBackScene, TheControlIsDrawnAsItAnswersInTheFrameItChanges) {
    loadGame();
    engine::Button& white = takeBackButton(1);
    ASSERT_TRUE(white.targetGraphic);
    const engine::Color dimmed = uikit::LabelDimmer{}.dimmed;
    ASSERT_FALSE(enabled(1));
    EXPECT_TRUE(sameColour(faceTint(1), white.disabledTint));
    EXPECT_TRUE(sameColour(captionTint(1), dimmed));

    step(4, 3, 0, -1);  // the drag's last frame is the one after the release
    ASSERT_TRUE(enabled(1));
    EXPECT_TRUE(sameColour(faceTint(1), white.normalTint)) << "still grey after the step";
    EXPECT_TRUE(sameColour(captionTint(1), engine::Color{255, 255, 255, 255}));

    takeBack(1);
    ASSERT_FALSE(enabled(1));
    EXPECT_TRUE(sameColour(faceTint(1), white.disabledTint)) << "still live after the take-back";
    EXPECT_TRUE(sameColour(captionTint(1), dimmed));
}

TEST_F(TakeBackScene, NothingIsTakenBackDuringThePauseOrAfterTheGame) {
    loadGame();
    step(4, 3, 0, -1);
    ASSERT_TRUE(enabled(1));
    click(ctl->pauseButton[0]);
    ASSERT_TRUE(PauseManager::isPaused);
    EXPECT_FALSE(enabled(1)) << "in the pause";
    const BoardState paused = board().state();
    takeBack(1);
    EXPECT_TRUE(board().state() == paused);
    click(ctl->resumeButton);
    ASSERT_FALSE(PauseManager::isPaused);
    EXPECT_TRUE(enabled(1)) << "after the pause";

    // Black's last pawn taken: once the game is over, nothing comes back.
    Board4& b = board();
    b.reset();
    for (auto& line : b.board) line.fill(0);
    b.board[2][0] = Board::PAWN_IS_WHITE;
    b.board[2][2] = Board::PAWN_IS_BLACK;
    b.board[4][8] = Board::PAWN_IS_WHITE;
    b.currentPlayer = 2;
    b.moveCount = 1;
    b.switchPlayer(1);
    frame();
    step(0, 2, 1, 0);
    ASSERT_TRUE(runUntil([&] { return endDialogShown(); }, 500));
    EXPECT_FALSE(enabled(1));
    EXPECT_FALSE(enabled(2));
    const BoardState over = board().state();
    EXPECT_FALSE(controls->takeBack->takeBackStep());
    EXPECT_TRUE(board().state() == over);
}

// The saved game in progress, written at every turn's end, loses the turns
// taken back: a game continued after a crash goes on from the board as it is.
TEST_F(TakeBackScene, TheGameInProgressSaveFollowsATurnPair) {
    engine::Settings::instance().setString("nameJBlack", "CareFree(AI)");
    loadGame();
    ASSERT_TRUE(ctl->recorder);
    const std::filesystem::path file = GameRecording::inProgressFile();
    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(runUntil(
            [&] {
                if (board().currentPlayer == 1) personActs();
                return board().currentPlayer == 2;
            },
            500));
        ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000));
    }
    ASSERT_EQ(ctl->recorder->record().turns.size(), 4u);
    takeBack(1);
    ASSERT_EQ(ctl->recorder->record().turns.size(), 2u);
    LoadedGame saved = loadGameInProgress(file);
    ASSERT_TRUE(saved.game);
    EXPECT_EQ(saved.game->game.game, ctl->recorder->record());

    takeBack(1);  // back to the opening: nothing left to continue
    ASSERT_EQ(ctl->recorder->record().turns.size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The character's pawn still gliding to a point where one of its pawns stood
// at the restored turn's start: the picture shows the board at once.
TEST_F(TakeBackScene, ATurnPairTakenBackMidGlideShowsTheRestoredBoard) {
    engine::Settings::instance().setString("nameJBlack", "Still(AI)");
    loadGame();
    silenceComputers();
    auto* motion = eng.world().findComponent<PawnMotion>();
    ASSERT_NE(motion, nullptr);
    Board4& b = board();
    b.reset();
    for (auto& line : b.board) line.fill(0);
    b.board[2][0] = Board::PAWN_IS_WHITE;
    b.board[2][2] = Board::PAWN_IS_BLACK;
    b.board[3][3] = Board::PAWN_IS_BLACK;
    b.board[4][8] = Board::PAWN_IS_WHITE;
    b.currentPlayer = 2;
    b.moveCount = 1;
    b.switchPlayer(1);
    frame();
    const BoardState whiteStart = board().state();
    step(0, 2, 1, 0);  // takes (2, 2)
    ASSERT_EQ(pawnAt(2, 2), Board::PAWN_IS_NONE);
    endTurn(1);
    ASSERT_EQ(b.currentPlayer, 2);
    frames(20);  // the white pawn has landed, the black one faded
    ASSERT_EQ(b.move(3, 3, 2, 2), 0);
    b.switchPlayer();
    frame();
    ASSERT_NE(motion->glider(), nullptr) << "black's pawn glides";
    takeBack(1);
    ASSERT_TRUE(board().state() == whiteStart);
    EXPECT_EQ(motion->glider(), nullptr) << "a pawn glides on a board that does not move";
    EXPECT_TRUE(motion->fading().empty());
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int c = 0; c < Board::colsCount; ++c) {
            engine::Image* img = ctl->spots[r][c]->image.get();
            const bool shown = img && img->enabled() && img->color.a > 0 && !img->sprite.empty();
            EXPECT_EQ(shown, pawnAt(c, r) != Board::PAWN_IS_NONE) << c << "," << r;
        }
}

// Turned with its side, under the side's pause control, in the strip.
TEST_F(TakeBackScene, EachControlFacesItsPlayer) {
    loadGame();
    for (int player = 1; player <= 2; ++player) {
        const auto* rt = takeBackButton(player).gameObject().getComponent<engine::RectTransform>();
        const auto* pause =
            ctl->pauseButton[player - 1]->gameObject().getComponent<engine::RectTransform>();
        engine::Vec2 k[4], p[4];
        rt->worldCorners(k);
        pause->worldCorners(p);
        const float top = std::max(k[0].y, k[2].y), bottom = std::min(k[0].y, k[2].y);
        const float pTop = std::max(p[0].y, p[2].y), pBottom = std::min(p[0].y, p[2].y);
        if (player == 1)
            EXPECT_LT(top, pBottom) << "white's is below its pause";
        else
            EXPECT_GT(bottom, pTop) << "black's, turned, is above its pause";
        EXPECT_GE(bottom, 0.0f);
        EXPECT_LE(top, 1080.0f);
    }
}

}  // namespace
