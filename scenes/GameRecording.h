#pragma once
// The game scene's record keeping around its GameRecorder: the recorder gets
// the players' names as stored when the game starts, the theme and the
// folder of finished games; the end reasons the board does not report (an
// agreed draw, the referee's time limit) are told to it before it hears the
// game over; and a local game is written to the game-in-progress file after
// every turn, removed when the game ends or the player leaves it (an online
// game, even once online play has ended, has no such file).
//
// On the Rules object, before the recorder: its game-over handler must run
// first. A game to resume (resumeNext) is replayed through the main board
// when this component starts, after the game's own start (Laka) and before
// the computer characters wake, so they find the turn where it stands.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "rules/record/GameInProgress.h"

class GameController;
class GameRecorder;
class IAReferee;
class MasterPlayer;

class GameRecording : public engine::CloneableComponent<GameRecording> {
public:
    engine::Ref<GameRecorder> recorder;
    engine::Ref<GameController> controller;  // for its draw agreement
    engine::Ref<IAReferee> referee;          // for its time limit
    // Its seed for the game goes into the game file, and a resumed game
    // gives it back.
    engine::Ref<MasterPlayer> master;
    std::string theme;

    // Where finished games are kept, and the game in progress.
    static std::filesystem::path gamesFolder();
    static std::filesystem::path inProgressFile();
    // The game the next game scene resumes instead of starting anew. The
    // stored settings should already be the saved ones (applySettings).
    static void resumeNext(GameInProgress saved);
    static bool resumePending();
    // Stores the settings the saved game started from.
    static void applySettings(const GameInProgress& saved);
    // Both of the above: the game scene to load next resumes the saved game.
    // The scene to load (the saved theme).
    static std::string prepareResume(GameInProgress saved);
    // What the game in progress is saved as: the recorder's game file, and
    // the settings a new start of the same game needs.
    GameInProgress snapshot() const;

    // The player leaves the game through the menu: it is not offered again.
    void leave();

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void gameOver(int winner);
    void turnSwitched();
    void recordChanged();
    bool local() const;
    void replay(const GameInProgress& saved);

    engine::SubscriptionSet subs_;
    bool over_ = false;
    bool replaying_ = false;      // the saved turns are played again, not new ones
    std::size_t savedTurns_ = 0;  // the turns in the file as last written
};
