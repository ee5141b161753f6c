// The game scenes, played through pointer events on the points and controls.
#include "GameSceneFixture.h"
#include "ai/AICharacters.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "rules/VelaRegistration.h"

using engine::Vec2;

class GameScene : public GameSceneFixture {};

TEST_F(GameScene, EveryThemeLaysItsPointsOverTheBoardsPoints) {
    for (std::string_view theme : kGameThemes) {
        load(std::string(theme));
        const auto* rt = ctl->board.get();
        ASSERT_NE(rt, nullptr);
        EXPECT_NEAR(rt->height(), 810.0f, 0.5f) << "three quarters of the height";
        Vec2 k[4];
        rt->worldCorners(k);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 9; ++c) {
                // The picture's point (100 + 100 c, 100 + 100 r) of 1000 x 600, y down.
                const Vec2 expected{k[0].x + (100 + 100 * c) / 1000.0f * (k[2].x - k[0].x),
                                    k[2].y - (100 + 100 * r) / 600.0f * (k[2].y - k[0].y)};
                const Spot* s = ctl->spots[r][c].get();
                ASSERT_NE(s, nullptr);
                EXPECT_NEAR(centre(*s).x, expected.x, 1e-2) << theme << " " << c << "," << r;
                EXPECT_NEAR(centre(*s).y, expected.y, 1e-2) << theme << " " << c << "," << r;
            }
        EXPECT_EQ(ctl->name[0]->text(), "White");
        EXPECT_EQ(ctl->name[1]->text(), "Black");
        EXPECT_EQ(board().currentPlayer, 1) << "white opens a direct start";
        // Black's controls face the other end of the device.
        const auto* blackSide = ctl->endTurn[1]->parent()->getComponent<engine::RectTransform>();
        EXPECT_FLOAT_EQ(blackSide->localRotation, 180.0f);
        // Nothing of the sides covers the board.
        for (int p = 0; p < 2; ++p) {
            Vec2 e[4];
            ctl->endTurn[p]->getComponent<engine::RectTransform>()->worldCorners(e);
            const float minX = std::min(e[0].x, e[2].x), maxX = std::max(e[0].x, e[2].x);
            EXPECT_TRUE(maxX <= k[0].x || minX >= k[2].x) << theme << " player " << p + 1;
        }
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST_F(GameScene, DragsMoveOnlyAnActivePawnByOneStep) {
    load();
    const float c = cell();
    struct Case {
        const char* what;
        int col, row;
        Vec2 by;
        bool moves;
    } cases[] = {
        {"too short", 4, 3, {0, c * 0.3f}, false}, {"too long", 4, 3, {0, c * 4.0f}, false},
        {"inactive pawn", 0, 4, {0, c}, false},    {"the other colour", 3, 2, {c, 0}, false},
        {"active pawn north", 4, 3, {0, c}, true},
    };
    for (const Case& k : cases) {
        const uint32_t before = pawnAt(k.col, k.row);
        drag(k.col, k.row, k.by);
        if (k.moves) {
            EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_WHITE) << k.what;
            EXPECT_EQ(pawnAt(4, 3), Board::PAWN_IS_NONE) << k.what;
            EXPECT_EQ(pawnAt(4, 1), Board::PAWN_IS_NONE) << k.what << ": approach capture";
        } else {
            EXPECT_EQ(pawnAt(k.col, k.row), before) << k.what;
            EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_NONE) << k.what;
            EXPECT_EQ(board().moveCount, 0) << k.what;
        }
    }
}

TEST_F(GameScene, TouchingAMarkedPawnChoosesThatCapture) {
    load();
    step(5, 2, -1, 0);  // approach takes (3,2), withdrawal (6,2): the choice is pending
    ASSERT_TRUE(board().isWaitingCapture);
    EXPECT_TRUE(board().getPawnAt(3, 2) & Board::POSITION_IS_WAITING_CAPTURE);
    EXPECT_TRUE(board().getPawnAt(6, 2) & Board::POSITION_IS_WAITING_CAPTURE);
    endTurn(1);
    EXPECT_EQ(board().currentPlayer, 1) << "no end of turn while a choice is pending";
    tap(at(6, 2));
    EXPECT_FALSE(board().isWaitingCapture);
    EXPECT_EQ(pawnAt(6, 2), Board::PAWN_IS_NONE) << "withdrawal chosen";
    EXPECT_EQ(pawnAt(3, 2), Board::PAWN_IS_BLACK);
}

TEST_F(GameScene, TheEndOfTurnControlPassesOnlyAfterAMove) {
    load();
    endTurn(1);
    EXPECT_EQ(board().currentPlayer, 1) << "white has not moved";
    endTurn(2);
    EXPECT_EQ(board().currentPlayer, 1) << "black's control during white's turn";
    step(4, 3, 0, -1);
    endTurn(1);
    EXPECT_EQ(board().currentPlayer, 2);
}

TEST_F(GameScene, TheComputersControlsDoNothing) {
    engine::Settings::instance().setString("nameJBlack", "CareFree(AI)");
    load();
    EXPECT_EQ(board().nonHumanPlayer, 2);
    click(ctl->pauseButton[1]);
    EXPECT_FALSE(ctl->pauseMenu->activeSelf()) << "black's pause belongs to the computer";
    step(4, 3, 0, -1);
    endTurn(2);
    EXPECT_EQ(board().currentPlayer, 1) << "the computer's end of turn";
    endTurn(1);
    ASSERT_EQ(board().currentPlayer, 2);
    EXPECT_TRUE(ctl->thinking[1]->activeSelf()) << "the computer side shows it is thinking";
    click(ctl->pauseButton[0]);
    EXPECT_TRUE(ctl->pauseMenu->activeSelf()) << "white's pause works";
    EXPECT_TRUE(PauseManager::isPaused);
}

TEST_F(GameScene, PauseMenuDrawAndGiveUp) {
    load();
    click(ctl->pauseButton[1]);
    ASSERT_TRUE(ctl->pauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(
        ctl->pauseAdapter->menuPanel->getComponent<engine::RectTransform>()->localRotation, 180)
        << "the menu faces black, who opened it";
    click(ctl->resumeButton);
    EXPECT_FALSE(ctl->pauseMenu->activeSelf());
    EXPECT_FALSE(PauseManager::isPaused);

    // A draw needs both halves.
    click(ctl->pauseButton[0]);
    click(ctl->drawButton);
    ASSERT_TRUE(ctl->drawDialog->activeSelf());
    click(ctl->acceptDraw[0]);
    EXPECT_FALSE(endDialogShown());
    click(ctl->refuseDraw[1]);
    EXPECT_FALSE(ctl->drawDialog->activeSelf());
    click(ctl->pauseButton[0]);
    click(ctl->drawButton);
    click(ctl->acceptDraw[1]);
    EXPECT_FALSE(endDialogShown()) << "an earlier refusal forgot white's agreement";
    click(ctl->acceptDraw[0]);
    frames(2);
    ASSERT_TRUE(endDialogShown());
    EXPECT_TRUE(ctl->endDialog->drawMessage->activeSelf());
    EXPECT_FALSE(ctl->velaBox->activeSelf()) << "no winner to register after a draw";
}

TEST_F(GameScene, GivingUpEndsTheGameForTheOpponent) {
    load();
    click(ctl->pauseButton[0]);
    click(ctl->giveUpButton);
    ASSERT_TRUE(ctl->surrenderDialog->activeSelf());
    EXPECT_FALSE(ctl->pauseMenu->activeSelf());
    click(ctl->cancelGiveUp[0]);
    EXPECT_FALSE(ctl->surrenderDialog->activeSelf());
    EXPECT_FALSE(endDialogShown());
    click(ctl->pauseButton[0]);
    click(ctl->giveUpButton);
    click(ctl->confirmGiveUp[0]);
    frames(2);
    ASSERT_TRUE(endDialogShown());
    EXPECT_EQ(ctl->winText->text(), "Black wins!");
    EXPECT_FLOAT_EQ(
        ctl->endDialog->gameObject().getComponent<engine::RectTransform>()->localRotation, 180.0f)
        << "black's win faces black";
}

TEST_F(GameScene, ATwoPersonGamePlayedByDragsEndsWithTheWinnersMessage) {
    board().nonHumanPlayer = 2;  // left over from a game against the computer
    load();
    EXPECT_EQ(board().nonHumanPlayer, 0) << "a game between two people clears it";
    int actions = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            if (endDialogShown()) return true;
            if (board().currentPlayer != 0 && actions < 3000 && personActs()) ++actions;
            return false;
        },
        20000))
        << actions << " actions, " << board().countPawn(1) << " white, " << board().countPawn(2)
        << " black, player " << int(board().currentPlayer) << " moves " << board().moveCount;
    const int w = board().countPawn(1), b = board().countPawn(2);
    ASSERT_TRUE(w == 0 || b == 0) << w << " white, " << b << " black";
    const std::string winner = w > 0 ? "White" : "Black";
    EXPECT_EQ(ctl->winText->text(), winner + " wins!");
    EXPECT_TRUE(ctl->endDialog->winMessage->activeSelf());
    EXPECT_FALSE(ctl->endDialog->loseMessage->activeSelf());
}

class GameAgainstComputer : public GameSceneFixture,
                            public ::testing::WithParamInterface<std::string_view> {};

TEST_P(GameAgainstComputer, APersonPlaysTheCharacterToTheEnd) {
    engine::Settings::instance().setString("nameJBlack", std::string(GetParam()));
    load();
    ASSERT_EQ(board().nonHumanPlayer, 2);
    int turns = 0;
    auto counted = board().onPlayerSwitched.subscribe([&](int) { ++turns; });
    ASSERT_TRUE(runUntil(
        [&] {
            if (endDialogShown()) return true;
            // The computer plays its own turns; the person only theirs, and
            // gives up when the game goes nowhere.
            if (board().currentPlayer == 1 && !PauseManager::isPaused) {
                if (turns > 300) {
                    click(ctl->pauseButton[0]);
                    click(ctl->giveUpButton);
                    click(ctl->confirmGiveUp[0]);
                } else {
                    personActs();
                }
            }
            return false;
        },
        200000))
        << turns << " turns";
    const int winner = ctl->endDialog->winner;
    ASSERT_TRUE(winner == 1 || winner == 2);
    EXPECT_EQ(ctl->endDialog->loseMessage->activeSelf(), winner == 2);
    EXPECT_EQ(ctl->endDialog->winMessage->activeSelf(), winner == 1);
    EXPECT_GT(turns, 2);
}

INSTANTIATE_TEST_SUITE_P(EveryCharacter, GameAgainstComputer,
                         ::testing::ValuesIn(AICharacters::kNames.begin(),
                                             AICharacters::kNames.end()),
                         [](const auto& info) {
                             std::string n(info.param);
                             return n.substr(0, n.find('('));
                         });

TEST_F(GameScene, ASeriesRegistersTheWinnerAsVelaMasterAndLiftsItAtFivePawns) {
    engine::Settings::instance().setInt("NbManches", 3);
    load();
    click(ctl->pauseButton[1]);
    click(ctl->giveUpButton);
    click(ctl->confirmGiveUp[1]);
    frames(2);
    ASSERT_TRUE(endDialogShown());
    ASSERT_TRUE(ctl->velaBox->activeSelf());
    EXPECT_EQ(ctl->velaName->text(), "White");
    click(ctl->velaButton);
    EXPECT_EQ(VelaRegistration::stored(), "White");
    EXPECT_FALSE(ctl->velaBox->activeSelf()) << "the offer closes once taken";

    click(ctl->playAgainButton);
    frames(4);
    ctl = eng.world().findComponent<GameSceneController>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_FALSE(endDialogShown());
    EXPECT_EQ(board().velaMasterPlayer, 1u) << "white plays under the vela rule";
    EXPECT_EQ(board().currentPlayer, 2) << "black opens against the vela master";
    ASSERT_TRUE(runUntil(
        [&] {
            if (board().countPawn(1) <= 5 || endDialogShown()) return true;
            if (board().currentPlayer != 0) personActs();
            return false;
        },
        40000));
    EXPECT_FALSE(endDialogShown());
    EXPECT_GT(board().countPawn(2), 0);
    if (board().countPawn(1) <= 5) {
        frames(2);
        EXPECT_EQ(board().velaMasterPlayer, 0u) << "lifted at five pawns";
    } else {
        ADD_FAILURE() << "the game ended before the vela master was down to five: "
                      << board().countPawn(1) << " white, " << board().countPawn(2) << " black";
    }
}

TEST_F(GameScene, MenuLoadsTheEmptyScene) {
    load();
    engine::LogCapture log;
    click(ctl->pauseButton[0]);
    click(ctl->menuButton);
    frames(3);
    EXPECT_EQ(eng.world().findComponent<GameSceneController>(), nullptr);
    EXPECT_TRUE(log.contains("scene \"void\" loaded"));
}
