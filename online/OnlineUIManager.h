#pragma once
// The online screen manager of the host-room lobby's scene: it launches the
// host-room client (a copy of the `onlineManager` template, named
// "OnlineManager2"), shows and hides the lobby layout as the client connects
// and the player enters a game, leaves for the empty scene "void", sends the
// chat input and shows the chat history, and hands the winner of the board's
// game over to the end-of-game dialog.
//
// It follows the host-room client through that client's events (the
// connection's progress, the chat), from the launch on, or from its enabling
// when the client is there already.
//
// The error hook does nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "screens/DialogTypes.h"

class LoginInterface;
class UIScreenManager;

class OnlineUIManager : public engine::CloneableComponent<OnlineUIManager> {
public:
    engine::Ref<UIScreenManager> manager;  // found when enabled
    bool onLineLaunched = false;
    engine::Ref<engine::GameObject> loginInterface;  // the copy LaunchOnline made
    engine::Ref<engine::GameObject> lobbyLayout;
    engine::Ref<engine::GameObject> onlineManager;  // the template of the host-room client
    engine::Ref<engine::GameObject> lobbyScreen;    // not read
    engine::Ref<engine::GameObject> roomsList;      // where the room buttons go
    engine::Ref<engine::GameObject> onlineDialog, waitingPlayerDialog,
        onlinePauseDialog;                          // not read
    engine::Ref<engine::GameObject> endGameDialog;  // carries the EndGameManager
    engine::Ref<engine::InputField> chatInput;
    engine::Ref<engine::Text> chatText;                     // shows the chat history
    engine::Ref<engine::Text> playerOnline, playerWaiting;  // not read

    // The client logs in as `playerName` when set (the typed name).
    void LaunchOnline();
    std::string playerName;
    void CreateRoomAndJoin();
    void beginGame();
    void GiveUp();
    void returnLobby();
    void CallVoidMain();
    // Posts the chat input to the room and empties it.
    void SendMessageChat();
    void beginConnection() {}
    void succeedConnection();
    void failConnection() { onLineLaunched = false; }
    // An answer callback: back one screen and to "void", whatever the answer.
    void acknoledged(DialogAnswer ans);
    void sendUnPauseGame() {}
    void onlineError(const std::string&) {}
    void Disconnect();
    void comeBack();
    void loadLevel(const std::string& sceneName);
    void RefreshValuePlayerOnline() {}

    // The chat history (the game's markup) on `chatText`.
    void showChatHistory(const std::string& history);
    // The board's game over.
    void OnEndGame(int winner);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    LoginInterface* lobbyClient() const;
    void follow(LoginInterface& lobby);
    engine::SubscriptionSet board_;
    engine::SubscriptionSet lobby_;
    engine::Ref<LoginInterface> followed_;
};
