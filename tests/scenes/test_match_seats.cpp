// One match per game scene, and a whole game played through it for each kind
// of seat on this device: two people by the pointer, and the computer (a
// character against "Master(AI)"). The remote seat's game is in
// tests/online (it needs the game server). The scene's parts that name the
// players take the names from the match.
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "ai/master/MasterPlayer.h"
#include "rules/VelaRegistration.h"
#include "rules/match/Match.h"
#include "rules/record/GameInProgress.h"
#include "rules/record/GameRecorder.h"
#include "rules/record/GameStore.h"
#include "scenes/GameRecording.h"

namespace {

class MatchSeats : public GameSceneFixture {
protected:
    void sides(const std::string& white, const std::string& black) {
        engine::Settings& s = engine::Settings::instance();
        s.setString("nameJWhite", white);
        s.setString("nameJBlack", black);
        s.setInt("playerMain", 1);
        s.setInt("isOnline", 0);
        s.setString(kMasterStrengthKey, "easy");
    }
    // The game's winner by its board: the side with pawns left, 3 for neither.
    int boardWinner() {
        const int w = board().countPawn(1), b = board().countPawn(2);
        return w > 0 && b == 0 ? 1 : b > 0 && w == 0 ? 2 : 3;
    }
};

TEST_F(MatchSeats, TwoPeoplePlayAWholeGameByThePointerThroughTheirSeats) {
    sides("Ana", "Bako");
    load();
    Match* match = findMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->kind(), MatchKind::TwoPeople);
    EXPECT_EQ(&match->board(), &board());
    for (int colour : {1, 2}) {
        EXPECT_EQ(match->seat(colour).kind(), SeatKind::Person);
        EXPECT_TRUE(match->seat(colour).takesInput());
    }
    EXPECT_EQ(match->seat(1).name(), "Ana");
    EXPECT_EQ(match->seat(2).name(), "Bako");
    int acts = 0;
    for (int i = 0; i < 4000 && !endDialogShown(); ++i) {
        // Whoever is to move is a person at this device: the pointer plays.
        ASSERT_TRUE(match->seat(board().currentPlayer).takesInput());
        if (personActs())
            ++acts;
        else
            frame();
    }
    ASSERT_TRUE(endDialogShown()) << acts << " acts";
    EXPECT_GT(acts, 10);
    // The same match all game long, and the game it saw to the end.
    EXPECT_EQ(findMatch(), match);
    EXPECT_EQ(ctl->endDialog->winner, boardWinner());
}

TEST_F(MatchSeats, ACharacterAndTheMasterPlayAWholeGameThroughTheirSeats) {
    sides("Glutton(AI)", "Master(AI)");
    load();
    Match* match = findMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->kind(), MatchKind::AgainstComputer);
    for (int colour : {1, 2}) {
        EXPECT_EQ(match->seat(colour).kind(), SeatKind::Computer);
        EXPECT_FALSE(match->seat(colour).takesInput());
        EXPECT_TRUE(match->seat(colour).playsHere());
    }
    MasterPlayer* master = eng.world().findComponent<MasterPlayer>(true);
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->gameObject().activeInHierarchy());
    EXPECT_EQ(master->IAColor, 2);
    engine::GameObject* glutton = eng.scenes().find("Glutton(AI)", true);
    ASSERT_NE(glutton, nullptr);
    EXPECT_TRUE(glutton->activeInHierarchy());
    int turns = 0;
    auto counted = board().onPlayerSwitched.subscribe([&](int) { ++turns; });
    for (int i = 0; i < 400000 && !endDialogShown(); ++i) {
        // Its thinking costs no game time: the frames wait for the answer.
        if (master->thinking()) master->waitForThought();
        frame();
    }
    ASSERT_TRUE(endDialogShown()) << turns << " turns";
    EXPECT_GT(turns, 4);
    EXPECT_EQ(findMatch(), match);
    EXPECT_EQ(ctl->endDialog->winner, boardWinner());
    frames(2);
    // The end stops both.
    EXPECT_FALSE(master->gameObject().activeInHierarchy());
    EXPECT_FALSE(glutton->activeInHierarchy());
}

// A damaged online flag (neither 0 nor 1) is read once, as a game on this
// device: the character named for black wakes and plays, rather than the
// person waiting for a turn nobody plays.
TEST_F(MatchSeats, ADamagedOnlineFlagIsAGameHereAndTheCharacterPlays) {
    sides("Ana", "Glutton(AI)");
    engine::Settings::instance().setInt("isOnline", 2);
    load();
    engine::GameObject* glutton = eng.scenes().find("Glutton(AI)", true);
    ASSERT_NE(glutton, nullptr);
    EXPECT_TRUE(glutton->activeInHierarchy());
    ASSERT_TRUE(runUntil([&] { return personActs() && board().currentPlayer == 2; }, 200));
    EXPECT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000))
        << "black's turn was never played";
}

// Each load of the scene makes its own match from what is stored then.
TEST_F(MatchSeats, EachLoadMakesTheMatchFromTheSettingsStoredThen) {
    sides("Ana", "Glutton(AI)");
    load();
    ASSERT_NE(findMatch(), nullptr);
    EXPECT_EQ(findMatch()->seat(2).kind(), SeatKind::Computer);
    sides("Ana", "Bako");
    // Read once: the match in play keeps its seats.
    EXPECT_EQ(findMatch()->seat(2).kind(), SeatKind::Computer);
    load();
    EXPECT_EQ(findMatch()->seat(2).kind(), SeatKind::Person);
    EXPECT_EQ(findMatch()->seat(2).name(), "Bako");
}

// The names are the match's from its making on: the end dialog, the game
// kept in progress and the saved game ignore what is stored since, and follow
// a name the match is told during the game (the host-room opponent's way).
// The winner taken as vela master is stored and becomes the match's.
TEST_F(MatchSeats, TheSceneNamesThePlayersAsTheMatchHasThem) {
    sides("Ravo", "Soa");
    load();
    Match* match = findMatch();
    ASSERT_NE(match, nullptr);
    engine::Settings& s = engine::Settings::instance();
    s.setString("nameJWhite", "Stored white");
    s.setString("nameJBlack", "Stored black");
    int told = 0;
    auto heard = match->onNameChanged.subscribe([&](int colour) { told += colour; });
    match->setName(2, "Tojo");
    match->setName(2, "Tojo");
    EXPECT_EQ(told, 2) << "told once, for black";
    EXPECT_EQ(match->seat(2).name(), "Tojo");
    // The name plates too: the host-room host's showed the name stored
    // before its opponent came for the whole game.
    frame();
    EXPECT_EQ(ctl->name[1]->text(), "Tojo");
    EXPECT_EQ(ctl->name[0]->text(), "Ravo");

    for (int player : {1, 2})
        ASSERT_TRUE(runUntil([&] { return personActs() && board().currentPlayer != player; }, 400));
    const LoadedGame kept = loadGameInProgress(GameRecording::inProgressFile());
    ASSERT_TRUE(kept.game);
    const auto keptText = [&](const std::string& key) {
        for (const auto& [k, v] : kept.game->texts)
            if (k == key) return v;
        return std::string("<none>");
    };
    EXPECT_EQ(keptText("nameJWhite"), "Ravo");
    EXPECT_EQ(keptText("nameJBlack"), "Tojo");

    click(ctl->pauseButton[1]);
    click(ctl->giveUpButton);
    click(ctl->confirmGiveUp[1]);
    frames(2);
    ASSERT_TRUE(endDialogShown());
    EXPECT_EQ(ctl->winText->text(), "Ravo wins!");
    EXPECT_EQ(ctl->velaName->text(), "Ravo");
    const std::vector<GameStore::Entry> games = GameStore(GameRecording::gamesFolder()).list();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].game.whiteName, "Ravo");
    EXPECT_EQ(games[0].game.blackName, "Tojo");

    click(ctl->velaButton);
    EXPECT_EQ(match->facts().vela, "Ravo");
    s.reload();
    EXPECT_EQ(VelaRegistration::stored(), "Ravo");
}

// A scene started without the set-up (on the command line) plays its own
// theme whatever the store names: the match's theme is the scene's.
TEST_F(MatchSeats, TheMatchsThemeIsTheScenesWhenTheStoreNamesAnother) {
    sides("Ana", "Bako");
    for (const char* stored : {"HOLYWOOD", ""}) {
        SCOPED_TRACE(stored);
        engine::Settings::instance().setString("miniName", stored);
        load("SIMPLEWOOD");
        ASSERT_NE(findMatch(), nullptr);
        EXPECT_EQ(findMatch()->facts().theme, "SIMPLEWOOD");
    }
}

// A game of a series under the vela rule, closed and started again: the
// match made for the resumed game has the saved names, registration and
// main player, whatever was stored since, and the game goes on with the
// same vela master and the same side to move.
TEST_F(MatchSeats, AResumedGameUnderTheVelaRuleIsTheSameMatch) {
    sides("Ravo", "Soa");
    engine::Settings& s = engine::Settings::instance();
    s.setString(VelaRegistration::kKey, "Ravo");
    load();
    ASSERT_EQ(board().velaMasterPlayer, 1u);
    ASSERT_EQ(board().currentPlayer, 2) << "black opens against the vela master";
    for (int player : {2, 1, 2})
        ASSERT_TRUE(runUntil([&] { return personActs() && board().currentPlayer != player; }, 400));
    const int toMove = board().currentPlayer;
    const GameRecord before = ctl->recorder->record();

    // Another start of the application, with other settings stored meanwhile.
    eng.scenes().loadScene("void");
    frames(2);
    board().reset();
    board().velaMasterPlayer = 0;
    s.setString("nameJWhite", "Other");
    s.setString("nameJBlack", "Else");
    s.setString(VelaRegistration::kKey, VelaRegistration::kNobody);
    s.setInt("playerMain", 2);
    LoadedGame loaded = loadGameInProgress(GameRecording::inProgressFile());
    ASSERT_TRUE(loaded.game);
    load(GameRecording::prepareResume(*loaded.game));
    frames(2);

    Match* match = findMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->facts().whiteName, "Ravo");
    EXPECT_EQ(match->facts().blackName, "Soa");
    EXPECT_EQ(match->facts().vela, "Ravo");
    EXPECT_EQ(match->facts().firstPlayer, 1);
    EXPECT_EQ(VelaRegistration::stored(), "Ravo");
    EXPECT_EQ(board().velaMasterPlayer, 1u);
    EXPECT_EQ(board().currentPlayer, toMove);
    EXPECT_EQ(ctl->recorder->record(), before);
    EXPECT_EQ(ctl->name[0]->text(), "Ravo");
    EXPECT_EQ(ctl->name[1]->text(), "Soa");

    click(ctl->pauseButton[0]);
    click(ctl->giveUpButton);
    click(ctl->confirmGiveUp[0]);
    frames(2);
    ASSERT_TRUE(endDialogShown());
    EXPECT_EQ(ctl->winText->text(), "Soa wins!");
    const std::vector<GameStore::Entry> games = GameStore(GameRecording::gamesFolder()).list();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].game.whiteName, "Ravo");
    EXPECT_EQ(games[0].game.blackName, "Soa");
    EXPECT_EQ(games[0].game.game.velaMaster, 1u);
    EXPECT_EQ(games[0].game.game.firstPlayer, 2);
}

}  // namespace
