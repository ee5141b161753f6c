// "Master(AI)" in a game scene: a whole game against it with time moved by
// hand, its thinking stopped when the game ends and when the scene unloads
// in the middle of a thought; and the hint control, whose search runs on a
// real thread while the test waits for it against a deadline of game time.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "ai/master/MasterPlayer.h"
#include "board_view/FxGlobalManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "rules/record/GameInProgress.h"
#include "rules/record/GameRecorder.h"
#include "scenes/GameRecording.h"
#include "scenes/HintControl.h"

namespace {

using namespace std::chrono_literals;

class MasterGame : public GameSceneFixture {
protected:
    engine::LogCapture log;

    void sides(const std::string& white, const std::string& black, const char* strength) {
        engine::Settings& s = engine::Settings::instance();
        s.setString("nameJWhite", white);
        s.setString("nameJBlack", black);
        s.setInt("playerMain", 1);
        s.setInt("isOnline", 0);
        if (strength) s.setString(kMasterStrengthKey, strength);
    }
    MasterPlayer* master() { return eng.world().findComponent<MasterPlayer>(true); }
    HintControl* hint() { return eng.world().findComponent<HintControl>(); }

    // Frames whose length is the real time that passed, each waiting for the
    // hint's answer for at most a frame's time; false when `done` did not
    // hold within `gameSeconds` of game time.
    template <class F>
    bool realTimeUntil(F done, double gameSeconds) {
        const double end = eng.time().time() + gameSeconds;
        auto last = std::chrono::steady_clock::now();
        while (!done()) {
            if (eng.time().time() > end) return false;
            if (HintControl* h = hint()) h->waitForAnswer(20ms);
            const auto now = std::chrono::steady_clock::now();
            eng.runFrame(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        return true;
    }

    int linesWith(std::string_view text) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }
    int hintPictures() {
        int n = 0;
        for (engine::GameObject* o : hint()->trails->children())
            if (!o->destroyRequested()) ++n;
        return n;
    }
    // The suggested turn played on a copy of the game board, step by step.
    bool legalTurn(const std::vector<MasterStep>& steps) {
        Board copy = static_cast<const Board&>(board());
        for (const MasterStep& s : steps)
            if (copy.move(s.col, s.row, s.direction) != 0) return false;
        return copy.moveCount > 0 && !copy.isWaitingCapture;
    }
};

TEST_F(MasterGame, APersonPlaysItToTheEndAndTheEndStopsIt) {
    sides("Joueur 1", "Master(AI)", "easy");
    load();
    MasterPlayer* m = master();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->gameObject().activeInHierarchy());
    EXPECT_EQ(m->IAColor, 2);
    EXPECT_EQ(m->strength, MasterStrength::Easy);
    EXPECT_EQ(board().nonHumanPlayer, 2);
    int masterTurns = 0;
    bool wasThinking = false;
    for (int i = 0; i < 400000 && !endDialogShown(); ++i) {
        if (board().currentPlayer == 2) {
            // Its thinking costs no game time: the frames wait for the answer.
            if (m->thinking()) {
                if (!wasThinking) ++masterTurns;
                wasThinking = true;
                m->waitForThought();
            } else {
                wasThinking = false;
            }
            frame();
        } else if (!personActs()) {
            frame();
        }
    }
    ASSERT_TRUE(endDialogShown());
    EXPECT_GT(masterTurns, 3);
    EXPECT_TRUE(log.contains("Master(AI) plays"));
    frames(2);
    // The end stops it with the five characters.
    EXPECT_FALSE(m->gameObject().activeInHierarchy());
    EXPECT_FALSE(m->thinking());
    EXPECT_EQ(ctl->endDialog->winner, board().countPawn(1) == 0 ? 2 : 1);
    // The saved game keeps the seed it played with, so it can be played again.
    const GameRecorder* r = ctl->recorder.get();
    ASSERT_NE(r, nullptr);
    ASSERT_FALSE(r->savedFile().empty());
    std::ifstream in(r->savedFile());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Parsed<GameFile> saved = parseGameFile(text);
    ASSERT_TRUE(saved) << saved.error().text();
    EXPECT_EQ(saved.value().seed, m->gameSeed());
}

TEST_F(MasterGame, ItIsNotWokenOnlineNorForAnotherName) {
    for (const auto& [black, online] : {std::pair{"Master(AI)", 1}, std::pair{"Glutton(AI)", 0}}) {
        SCOPED_TRACE(black);
        sides("Joueur 1", black, nullptr);
        engine::Settings::instance().setInt("isOnline", online);
        load();
        ASSERT_NE(master(), nullptr);
        EXPECT_FALSE(master()->gameObject().activeInHierarchy());
    }
}

TEST_F(MasterGame, UnloadingTheSceneInTheMiddleOfAThoughtStopsAndJoinsIt) {
    sides("Joueur 1", "Master(AI)", "strong");
    load();
    MasterPlayer* m = master();
    ASSERT_NE(m, nullptr);
    // A thought that would run for minutes unless it is stopped.
    m->nodesOverride = 1L << 40;
    m->timeCap = std::chrono::minutes(10);
    ASSERT_TRUE(personActs());
    while (board().currentPlayer == 1 && personActs()) {
    }
    ASSERT_EQ(board().currentPlayer, 2);
    ASSERT_TRUE(m->thinking());
    frames(3);
    EXPECT_TRUE(m->thinking());
    eng.scenes().loadScene("void");
    frames(2);
    EXPECT_EQ(eng.world().findComponent<MasterPlayer>(true), nullptr);
    EXPECT_FALSE(eng.scenes().isLoaded("SIMPLEWOOD"));
}

// The hint thinks on a thread of low priority for at most its time cap
// (`timeCap`, under a second); a machine busy with the whole suite may not
// run that thread for seconds, so the answer is waited for on a long bound.
TEST_F(MasterGame, AHintIsALegalTurnDrawnAndGoesWithTheNextStep) {
    sides("Joueur 1", "Joueur 2", nullptr);
    load();
    HintControl* h = hint();
    ASSERT_NE(h, nullptr);
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        const int me = board().currentPlayer;
        // Only the person to move has the button.
        EXPECT_TRUE(h->buttons[me - 1]->gameObject().activeInHierarchy());
        EXPECT_FALSE(h->buttons[2 - me]->gameObject().activeInHierarchy());
        log.clear();
        click(h->buttons[me - 1]);
        ASSERT_TRUE(h->thinking());
        // A second press while it thinks starts nothing.
        click(h->buttons[me - 1]);
        EXPECT_TRUE(realTimeUntil([&] { return !h->shown().empty(); }, 240.0))
            << "no hint within four minutes of game time";
        ASSERT_FALSE(h->shown().empty());
        EXPECT_EQ(linesWith("hint: thinking"), 1);
        EXPECT_TRUE(legalTurn(h->shown()));
        // The whole turn: each step's arrow, stacked as its trail would be
        // (one copy more per step, three at most), and a ring for each choice.
        int arrows = 0, rings = 0, phase = 0;
        for (const MasterStep& s : h->shown()) {
            if (s.direction == 0) {
                ++rings;
                EXPECT_NE(h->ringAt(s.col, s.row), nullptr);
            } else {
                arrows += std::min(++phase, 3);
            }
        }
        EXPECT_EQ(hintPictures(), arrows + rings);
        // The trail starts on a pawn of the person to move.
        EXPECT_EQ(pawnAt(h->shown().front().col, h->shown().front().row),
                  static_cast<uint32_t>(me));
        EXPECT_FALSE(h->buttons[me - 1]->interactable);
        // The person steps: the hint goes.
        ASSERT_TRUE(personActs());
        frame();
        EXPECT_TRUE(h->shown().empty());
        EXPECT_EQ(hintPictures(), 0);
        while (board().currentPlayer == me && personActs()) {
        }
        frames(2);
        ASSERT_NE(board().currentPlayer, me);
    }
}

TEST_F(MasterGame, AThoughtForATurnThatIsOverIsDropped) {
    sides("Joueur 1", "Joueur 2", nullptr);
    load();
    HintControl* h = hint();
    h->nodes = 1L << 40;  // long enough that the step comes first
    h->timeCap = std::chrono::minutes(10);
    click(h->buttons[0]);
    ASSERT_TRUE(h->thinking());
    ASSERT_TRUE(personActs());
    EXPECT_FALSE(h->thinking());
    frames(5);
    EXPECT_TRUE(h->shown().empty());
    EXPECT_EQ(hintPictures(), 0);
}

TEST_F(MasterGame, AgainstTheComputerOnlyThePersonHasAHint) {
    sides("Joueur 1", "Master(AI)", "easy");
    load();
    HintControl* h = hint();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->buttons[0]->gameObject().activeInHierarchy());
    EXPECT_FALSE(h->buttons[1]->gameObject().activeInHierarchy());
    ASSERT_TRUE(personActs());
    while (board().currentPlayer == 1 && personActs()) {
    }
    frames(2);
    ASSERT_EQ(board().currentPlayer, 2);
    // While the computer plays, neither side offers one.
    EXPECT_FALSE(h->buttons[0]->gameObject().activeInHierarchy());
    EXPECT_FALSE(h->buttons[1]->gameObject().activeInHierarchy());
    h->request();
    EXPECT_FALSE(h->thinking());
}

TEST_F(MasterGame, OnlineThereIsNoHint) {
    sides("Joueur 1", "Joueur 2", nullptr);
    engine::Settings::instance().setInt("isOnline", 1);
    load();
    HintControl* h = hint();
    ASSERT_NE(h, nullptr);
    frames(2);
    EXPECT_FALSE(h->buttons[0]->gameObject().activeInHierarchy());
    EXPECT_FALSE(h->buttons[1]->gameObject().activeInHierarchy());
    h->request();
    EXPECT_FALSE(h->thinking());
}

// The pause stops game time: an answer that comes while the pause menu is
// open is held until it closes.
TEST_F(MasterGame, AnAnswerThatComesDuringThePauseIsPlayedOnlyAfterIt) {
    sides("Joueur 1", "Master(AI)", "easy");
    load();
    MasterPlayer* m = master();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(personActs());
    while (board().currentPlayer == 1 && personActs()) {
    }
    frames(2);
    ASSERT_EQ(board().currentPlayer, 2);
    click(ctl->pauseButton[0]);
    frames(2);
    ASSERT_TRUE(PauseManager::isPaused);
    m->waitForThought();
    const int moves = board().moveCount;
    frames(600);
    EXPECT_EQ(board().currentPlayer, 2);
    EXPECT_EQ(board().moveCount, moves) << "a step while paused";
    click(ctl->resumeButton);
    EXPECT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000));
}

// The board outlives the scene: a game where the computer had white leaves
// its colour behind, which must not turn the next game's view.
TEST_F(MasterGame, TheLastGamesComputerColourDoesNotTurnTheView) {
    board().nonHumanPlayer = 1;
    sides("Joueur 1", "Master(AI)", "easy");
    load();
    frames(5);
    EXPECT_EQ(board().nonHumanPlayer, 2);
    EXPECT_EQ(engine::Screen::orientation(), engine::Orientation::LandscapeLeft);
}

// A series against the master: each "Play again" builds a new scene whose
// master wakes again, opens (it has white) and plays, with no thought of the
// last game's master left behind.
TEST_F(MasterGame, EveryGameOfASeriesHasAMasterThatPlays) {
    sides("Master(AI)", "Joueur 2", "easy");
    engine::Settings::instance().setInt("NbManches", 3);
    load();
    std::set<uint64_t> seeds;
    for (int game = 1; game <= 3; ++game) {
        SCOPED_TRACE(game);
        MasterPlayer* m = master();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->gameObject().activeInHierarchy());
        EXPECT_EQ(m->IAColor, 1);
        EXPECT_TRUE(seeds.insert(m->gameSeed()).second) << "each game has a seed of its own";
        log.clear();
        ASSERT_TRUE(runUntil(
            [&] {
                if (m->thinking()) m->waitForThought();
                return board().currentPlayer == 2;
            },
            3000))
            << "the master did not play its opening turn";
        EXPECT_EQ(linesWith("Master(AI) plays"), 1);
        click(ctl->pauseButton[1]);
        click(ctl->giveUpButton);
        click(ctl->confirmGiveUp[1]);
        frames(2);
        ASSERT_TRUE(endDialogShown());
        EXPECT_FALSE(m->thinking());
        click(ctl->playAgainButton);
        frames(3);
        ctl = eng.world().findComponent<GameSceneController>();
        ASSERT_NE(ctl, nullptr);
    }
}

// The game in progress keeps the master's seed, and a resumed game plays
// on with it.
TEST_F(MasterGame, AResumedGamePlaysOnWithItsSeed) {
    sides("Joueur 1", "Master(AI)", "easy");
    load();
    MasterPlayer* m = master();
    ASSERT_NE(m, nullptr);
    const uint64_t seed = m->gameSeed();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(runUntil(
            [&] {
                if (board().currentPlayer == 1) personActs();
                return board().currentPlayer == 2;
            },
            500));
        ASSERT_TRUE(runUntil(
            [&] {
                if (m->thinking()) m->waitForThought();
                return board().currentPlayer == 1;
            },
            3000));
    }
    const std::filesystem::path file = GameRecording::inProgressFile();
    LoadedGame loaded = loadGameInProgress(file);
    ASSERT_TRUE(loaded.game);
    EXPECT_EQ(loaded.game->game.seed, seed);

    eng.scenes().loadScene("void");
    frames(2);
    board().reset();
    engine::Random::global().seed(seed + 1);  // another start draws another seed
    load(GameRecording::prepareResume(*loaded.game));
    m = master();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->gameObject().activeInHierarchy());
    EXPECT_EQ(m->gameSeed(), seed);
    EXPECT_EQ(ctl->recorder->gameFile().seed, seed);
    ASSERT_TRUE(runUntil(
        [&] {
            if (board().currentPlayer == 1) personActs();
            return board().currentPlayer == 2;
        },
        500));
    ASSERT_TRUE(runUntil(
        [&] {
            if (m->thinking()) m->waitForThought();
            return board().currentPlayer == 1;
        },
        3000));
    loaded = loadGameInProgress(file);
    ASSERT_TRUE(loaded.game);
    EXPECT_EQ(loaded.game->game.seed, seed);
    EXPECT_GT(loaded.game->game.game.turns.size(), 4u);
}

TEST_F(MasterGame, TheHintButtonsAreTouchTargets) {
    sides("Joueur 1", "Joueur 2", nullptr);
    load();
    for (const auto& b : hint()->buttons) {
        ASSERT_TRUE(b);
        const auto* rt = b->gameObject().getComponent<engine::RectTransform>();
        EXPECT_GE(rt->width(), 96) << b->gameObject().name();
        EXPECT_GE(rt->height(), 96) << b->gameObject().name();
    }
}

}  // namespace
