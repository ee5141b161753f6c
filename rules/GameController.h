#pragma once
// Connects the rules to the dialogs of the game scene: shows the end dialog
// when the main board reports the end of the game, shows the pause dialog on
// request, runs the draw agreement (each player must accept), lifts the vela
// restriction once the vela master is down to five pawns, and launches a local
// game.
//
// While enabled it listens to onGameOver of the main board. Enabling it also
// clears the board's non-human colour when the stored settings describe a
// game between two people (see TwoPersonGame.h).
//
// Controls of the game scene bind to it:
//   - the give-up confirmation of player p ends the game for the opponent:
//     endGame(~p & 3);
//   - each half of the draw dialog belongs to one player: its accept control
//     calls acceptDraw(that player), its refuse control refuseDraw().
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class GameController : public engine::CloneableComponent<GameController> {
public:
    int32_t gamesNumber = 0;  // read and written by no game logic
    std::string blackPlayerName;
    std::string whitePlayerName;
    int32_t gameWinner = 0;                        // the last winner reported
    engine::Ref<engine::Component> screenManger;   // found when enabled; not used further
    engine::Ref<engine::GameObject> pauseDialog;   // set in the scene
    engine::Ref<engine::GameObject> drawDialog;    // set in the scene
    engine::Ref<engine::Component> endGameDialog;  // a component that is an EndGameDialog
    bool drawAccepted1 = false;                    // white accepts the draw
    bool drawAccepted2 = false;                    // black accepts the draw

    int32_t playedGames() const { return gamesNumber; }
    void setPlayedGames(int32_t games) { gamesNumber = games; }

    // onGameOver of the main board.
    void OnEndGame(int winner);
    // Hands gameWinner to the end dialog, then shows it.
    void display();
    // Ends the game on the main board; every onGameOver subscriber hears it.
    void endGame(int winner);
    void displayPause();
    void proposeDraw();
    // Player 1 or 2 agrees; the second agreement ends the game as a draw.
    void acceptDraw(int player);
    // Either player declines: both agreements are forgotten.
    void refuseDraw();
    // Leaves for the empty scene "void", then adds the board theme chosen in
    // the set-up (stored "miniName") as a local game. An unknown theme, or no
    // "void" scene, leaves the current scene as it is.
    void launcheGame();

    // How the controller finds the scene's screen manager, a type of a
    // higher layer: that layer installs a finder; without one, or when it
    // finds nothing, the controller says so in an info line (a game scene
    // has no pages, and the reference is not used further).
    using ScreenManagerFinder = std::function<engine::Component*()>;
    static void setScreenManagerFinder(ScreenManagerFinder finder);

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    engine::SubscriptionSet gameOver_;
};
