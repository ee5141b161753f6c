#pragma once
// The game scenes: one builder for the four board themes ("SIMPLEWOOD",
// "MICROCOSMOS", "OLDPAPER", "SWEETCANDY") and the empty scene "void".
//
// Layout on the 1920 x 1080 reference canvas: the background over the whole
// screen, the board in the middle at three quarters of the height, and each
// player's controls (name, end of turn, pause) in the free strip beside the
// board on that player's end of the device: white's at the bottom left, black's
// at the top right turned by 180 degrees, so two people facing each other
// across a tablet each read their own. Dialogs open over everything.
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
class Text;
class RectTransform;
}  // namespace engine
class GameController;
class CallEndGame;
class EndGameManager;
class Spot;

// Every text the game scene shows, in one place so a translation table can
// replace it.
struct GameTexts {
    static constexpr const char* endTurn = "End turn";
    static constexpr const char* pause = "Pause";
    static constexpr const char* thinking = "Thinking\u2026";
    static constexpr const char* pauseTitle = "Pause";
    static constexpr const char* resume = "Resume";
    static constexpr const char* proposeDraw = "Propose a draw";
    static constexpr const char* giveUp = "Give up";
    static constexpr const char* menu = "Menu";
    static constexpr const char* drawQuestion = "A draw is proposed. Do you agree?";
    static constexpr const char* accept = "Accept";
    static constexpr const char* refuse = "Refuse";
    static constexpr const char* drawWaiting = "Waiting for the other player\u2026";
    static constexpr const char* giveUpQuestion = "Do you really give up?";
    static constexpr const char* giveUpConfirm = "Yes, I give up";
    static constexpr const char* cancel = "Cancel";
    static constexpr const char* giveUpNotice = "Your opponent is giving up\u2026";
    static constexpr const char* wins = " wins!";  // after the winner's name
    static constexpr const char* youLose = "You lose!";
    static constexpr const char* draw = "Draw!";
    static constexpr const char* playAgain = "Play again";
    static constexpr const char* velaOffer = "Vela master of the next game:";
    static constexpr const char* defaultWhite = "White";
    static constexpr const char* defaultBlack = "Black";
};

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
    void onCloned(const engine::CloneMap& map) override;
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

    engine::Ref<engine::GameObject> pauseMenu;
    engine::Ref<engine::Button> resumeButton, drawButton, giveUpButton, menuButton;
    engine::Ref<engine::GameObject> drawDialog;
    std::array<engine::Ref<engine::Button>, 2> acceptDraw, refuseDraw;
    std::array<engine::Ref<engine::GameObject>, 2> drawWaiting;
    engine::Ref<engine::GameObject> surrenderDialog;
    std::array<engine::Ref<engine::Button>, 2> confirmGiveUp, cancelGiveUp;
    engine::Ref<engine::Text> winText;
    engine::Ref<engine::Button> playAgainButton, endMenuButton;
    engine::Ref<engine::GameObject> velaBox;
    engine::Ref<engine::Text> velaName;
    engine::Ref<engine::Button> velaButton;

    // The point's centre on the screen (pixels, y up).
    engine::Vec2 pointOnScreen(int col, int row) const;

    // "Play again": the same theme again, as the set-up would start it (at
    // the next update).
    void playAgain();
    // "Menu": until the menus exist, the empty scene (at the next update).
    void toMenu();

    void onCloned(const engine::CloneMap& map) override;

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    void closeDialogs();
    enum class Pending { None, PlayAgain, Menu };
    engine::SubscriptionSet subs_;
    bool endShown_ = false;
    Pending pending_ = Pending::None;
};

// The builder of a theme's game scene, and the empty scene.
void buildGameScene(engine::SceneBuild& scene, const std::string& theme);
void buildVoidScene(engine::SceneBuild& scene);
// Registers the four themes and "void".
void registerGameScenes(engine::SceneManager& scenes);
