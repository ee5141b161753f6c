#pragma once
// The game scenes: one builder for the four board themes ("SIMPLEWOOD",
// "MICROCOSMOS", "OLDPAPER", "SWEETCANDY") and the empty scene "void".
//
// Layout on the 1920 x 1080 reference canvas: the background over the whole
// screen, the board in the middle at three quarters of the height, and on
// each player's end of the device that player's end of turn and pause in the
// strip beside the board, and name and thinking indicator in the strip along
// the board's edge: white's at the bottom (left), black's at the top (right)
// turned by 180 degrees, so two people facing each other across a tablet each
// read their own. The theme's decorations stand in the halves of the side
// strips the controls leave free (ThemeDecorations.h). Dialogs open over
// everything; the two-player ones have a half turned towards each player.
// Every label stands on an opaque panel.
//
// GameSceneController wires the scene's controls to the rules components; the
// scene tests reach every part through it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "board_view/CallPause.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Geometry.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
}  // namespace engine
class GameController;
class InGameSoundManager;
class CallEndGame;
class EndGameManager;
class Spot;
class GameRecorder;
class GameRecording;
class MoveList;
namespace engine {
class GameObject;
}  // namespace engine

// The keys of every text the game scene shows, in one place; their texts are
// in assets/localization/game.csv. Labels show theirs through TextLocalize;
// the controller looks up the few it composes itself (`lookedUp`).
struct GameTexts {
    static constexpr const char* endTurn = "END_TURN";
    static constexpr const char* pause = "PAUSE_BUTTON";
    static constexpr const char* thinking = "THINKING";
    static constexpr const char* choosePrompt = "CHOICE_PROMPT";
    static constexpr const char* pauseTitle = "PAUSE_TITLE";
    static constexpr const char* resume = "PAUSE_RESUME";
    static constexpr const char* proposeDraw = "PAUSE_PROPOSE_DRAW";
    static constexpr const char* giveUp = "PAUSE_GIVE_UP";
    static constexpr const char* menu = "PAUSE_MENU";
    static constexpr const char* drawQuestion = "DRAW_QUESTION";
    static constexpr const char* accept = "DRAW_ACCEPT";
    static constexpr const char* refuse = "DRAW_REFUSE";
    static constexpr const char* drawWaiting = "DRAW_WAITING";
    static constexpr const char* giveUpQuestion = "SURREND_QUESTION";
    static constexpr const char* giveUpConfirm = "SURREND_CONFIRM";
    static constexpr const char* cancel = "SURREND_CANCEL";
    // On the other half while a give-up is asked: nothing is decided yet.
    static constexpr const char* giveUpWait = "GIVE_UP_WAIT";
    // On the half of the player who offered a draw.
    static constexpr const char* drawOffered = "DRAW_OFFERED";
    static constexpr const char* drawWithdraw = "DRAW_WITHDRAW";
    static constexpr const char* youLose = "END_LOSE";
    static constexpr const char* draw = "END_DRAW";
    static constexpr const char* playAgain = "END_PLAY_AGAIN";
    static constexpr const char* endMenu = "END_MENU";
    static constexpr const char* velaOffer = "VELA_OFFER";
    static constexpr const char* velaMeaning = "VELA_MEANING";
    // "{0}" in its text stands for the winner's name.
    static constexpr const char* wins = "END_WINNER";
    // "{0}" in its text stands for the computer character's name.
    static constexpr const char* drawDeclined = "DRAW_DECLINED";
    // The names of a game started without a set-up.
    static constexpr const char* defaultWhite = "PLAYER_NAME_WHITE";
    static constexpr const char* defaultBlack = "PLAYER_NAME_BLACK";
    static constexpr std::array<const char*, 4> lookedUp = {wins, defaultWhite, defaultBlack,
                                                            drawDeclined};
};

// The winner's message in the selected language.
std::string winnerMessage(const std::string& winnerName);

// The theme names, the scene names of the game scenes.
inline constexpr std::array<std::string_view, 4> kGameThemes = {"SIMPLEWOOD", "MICROCOSMOS",
                                                                "OLDPAPER", "SWEETCANDY"};

// Lets the pause buttons (board_view) open the pause menu of the game
// controller (rules), which cannot know the button's interface. Opening the
// menu also pauses game time and turns the menu towards the player who asked.
class PauseMenuAdapter : public engine::CloneableComponent<PauseMenuAdapter>,
                         public PauseMenuOwner {
public:
    engine::Ref<GameController> controller;
    engine::Ref<engine::GameObject> menuPanel;  // turned towards `opener`
    std::int32_t opener = 1;                    // the player whose pause button was used last

    void displayPause() override;
};

// Gives the game's sounds the menus' music: when enabled (after the
// InGameSoundManager of its object, which pauses whatever plays), it finds
// the music manager in the loaded scenes, hands its source to `sounds.music`
// (the music even while it is paused or silent) and pauses it through the
// manager, so the menus resume it where it stopped.
class MusicHandover : public engine::CloneableComponent<MusicHandover> {
public:
    engine::Ref<InGameSoundManager> sounds;

protected:
    void onEnable() override;
};

class GameSceneController : public engine::CloneableComponent<GameSceneController> {
public:
    std::string theme;
    engine::Ref<GameController> controller;
    engine::Ref<PauseMenuAdapter> pauseAdapter;
    engine::Ref<CallEndGame> surrender;
    engine::Ref<EndGameManager> endDialog;
    engine::Ref<engine::RectTransform> board;
    std::array<std::array<engine::Ref<Spot>, 9>, 5> spots;

    // Per player (index 0 white, 1 black).
    std::array<engine::Ref<engine::GameObject>, 2> endTurn;
    std::array<engine::Ref<engine::Button>, 2> pauseButton;
    std::array<engine::Ref<engine::Text>, 2> name;
    std::array<engine::Ref<engine::GameObject>, 2> thinking;
    std::array<engine::Ref<engine::GameObject>, 2> choicePrompt;  // during a capture choice
    // The computer characters and their referee, stopped when the game ends.
    std::array<engine::Ref<engine::GameObject>, 2> computer;

    engine::Ref<engine::GameObject> pauseMenu;
    engine::Ref<engine::Button> resumeButton, drawButton, giveUpButton, menuButton;
    // Each half of the draw dialog asks its player (drawAsk: accept, refuse)
    // or, on the offerer's half, says the offer waits (drawOffer: withdraw).
    engine::Ref<engine::GameObject> drawDialog;
    std::array<engine::Ref<engine::GameObject>, 2> drawAsk, drawOffer;
    std::array<engine::Ref<engine::Button>, 2> acceptDraw, refuseDraw, withdrawDraw;
    std::array<engine::Ref<engine::GameObject>, 2> drawWaiting;
    std::array<engine::Ref<engine::Text>, 2> drawDeclined;  // a computer's answer
    engine::Ref<engine::GameObject> surrenderDialog;
    std::array<engine::Ref<engine::Button>, 2> confirmGiveUp, cancelGiveUp;
    engine::Ref<engine::Text> winText;
    engine::Ref<engine::Button> playAgainButton, endMenuButton;
    engine::Ref<engine::GameObject> endVeil;  // shown with the end dialog
    engine::Ref<engine::GameObject> velaBox;
    engine::Ref<engine::Text> velaName;
    engine::Ref<engine::Button> velaButton;
    // The record of the game, its saving, and each player's move list.
    engine::Ref<GameRecorder> recorder;
    engine::Ref<GameRecording> recording;
    std::array<engine::Ref<MoveList>, 2> moveList;

    // A player of this device offered a draw (1 white, 2 black), which
    // counts as that player's agreement; fired after the dialog opened.
    engine::OwnedEvent<GameSceneController, int> onDrawOffered;

    // Lays out the open draw dialog for an offer by `offerer`.
    void arrangeDrawHalves(int offerer);
    // The offerer of the offer being shown: the one made here, else the
    // side nobody plays here (a remote player's offer).
    int drawOfferer() const;
    // The draw dialog closed, here or by the peer's answer: the offer is
    // over and the game goes on.
    void drawDialogClosed();

    // The point's centre on the screen (pixels, y up).
    engine::Vec2 pointOnScreen(int col, int row) const;

    // "Play again": the same theme again, as the set-up would start it (at
    // the next update).
    void playAgain();
    // "Menu": the home menu (at the next update).
    void toMenu();
    // "Menu" where the menus are built, else the empty scene.
    const char* menuScene() const;

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    void closeDialogs();
    // A computer character answers a draw offer: it declines, says so on the
    // person's half, and the dialog closes a moment later.
    void answerDrawForComputer();
    enum class Pending { None, PlayAgain, Menu };
    static constexpr double kComputerDrawAnswer = 1.0;  // seconds of real time
    static constexpr double kDrawDeclinedShown = 2.0;
    double computerAnswersDrawAt_ = -1;  // real time; < 0: no answer due
    double drawDeclinedUntil_ = -1;
    int drawOfferer_ = 0;  // an offer made on this device; 0: none
    engine::SubscriptionSet subs_;
    bool endShown_ = false;
    Pending pending_ = Pending::None;
};

// The theme's background, board and points under `canvas`, as the game scene
// draws them: the pawns of Board4, the point marks and the trails of the
// turn's steps. The viewer of saved games draws its board with it too.
struct ThemeBoard {
    engine::RectTransform* board = nullptr;
    engine::Image* background = nullptr;     // under everything, takes no touches
    engine::GameObject* trails = nullptr;    // holds the trail copies
    engine::GameObject* lastTurn = nullptr;  // holds the last turn's, drawn faintly
    std::array<std::array<Spot*, 9>, 5> spots{};
};
ThemeBoard buildThemeBoard(engine::GameObject& canvas, const std::string& theme);

// The builder of a theme's game scene, and the empty scene.
void buildGameScene(engine::SceneBuild& scene, const std::string& theme);
void buildVoidScene(engine::SceneBuild& scene);
// Registers the four themes and "void".
void registerGameScenes(engine::SceneManager& scenes);
