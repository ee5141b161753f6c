/*
 * Runs the lobby side of the online screens: it makes or finds the host-room client, listens to
 * its events and shows or hides the lobby layout and the chat text accordingly. LaunchOnline()
 * settles the player's name, instantiates the client from a template and hands it to follow();
 * onEnable() does the same for a client that is already there. Board and client subscriptions are
 * kept in separate sets, so the client can be exchanged without touching the board's, and both are
 * cleared on disable.
 */
#include "online/OnlineUIManager.h"

#include "board_view/EndGameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "online/AddNewElement.h"
#include "online/LoginInterface.h"
#include "online/SmartFoxInterface.h"
#include "rules/match/Match.h"
#include "screens/UIScreenManager.h"

namespace {
// An unset reference is skipped, so callers need no check of their own.
void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}
constexpr const char* kVoidScene = "void";
}  // namespace

void OnlineUIManager::onEnable() {
    manager = scenes().findComponent<UIScreenManager>();
    if (!manager) engine::Log::warning("OnlineUIManager: UIScreenManager not found");
    board_.add(matchBoard(*this).onGameOver.subscribe([this](int w) { OnEndGame(w); }));
    if (LoginInterface* lobby = lobbyClient()) {
        follow(*lobby);
        // A chat panel that opens late shows what was said before.
        if (!lobby->messageHistory.empty()) showChatHistory(lobby->messageHistory);
    }
}

void OnlineUIManager::onDisable() {
    board_.clear();
    lobby_.clear();
    // Has to be reset together with the subscriptions: otherwise follow() would take the same
    // client for one already followed at the next enable and leave it without handlers.
    followed_ = nullptr;
}

// Both onEnable() and LaunchOnline() come here, possibly with the same client; the early return
// keeps its handlers from being added twice, which would run each of them twice per event. For a
// different client the old subscriptions go first, so only one client drives the screen.
void OnlineUIManager::follow(LoginInterface& lobby) {
    if (followed_.get() == &lobby) return;
    lobby_.clear();
    followed_ = &lobby;
    lobby_.add(lobby.connecting.subscribe([this] { beginConnection(); }));
    lobby_.add(lobby.connectionFailed.subscribe([this] { failConnection(); }));
    lobby_.add(lobby.connected.subscribe([this] { succeedConnection(); }));
    // Rooms and players shown would be those of a connection that is gone.
    lobby_.add(lobby.connectionLost.subscribe([this] { show(lobbyLayout, false); }));
    lobby_.add(lobby.chatChanged.subscribe([this](const std::string& h) { showChatHistory(h); }));
    lobby_.add(lobby.hostRoomChosen.subscribe([this](const std::string&) { beginGame(); }));
}

// Only records the winner for the end dialog; showing the dialog is not done here.
void OnlineUIManager::OnEndGame(int winner) {
    engine::GameObject* dialog = endGameDialog.get();
    if (EndGameManager* end = dialog ? dialog->getComponent<EndGameManager>() : nullptr)
        end->winner = winner;
}

// The copy held in loginInterface comes first; the scene is searched only when there is no copy or
// it holds no LoginInterface. The result can be null, so callers check it.
LoginInterface* OnlineUIManager::lobbyClient() const {
    if (engine::GameObject* copy = loginInterface.get())
        if (auto* lobby = copy->getComponentInChildren<LoginInterface>(true)) return lobby;
    return scenes().findComponent<LoginInterface>();
}

void OnlineUIManager::LaunchOnline() {
    engine::Log::info("==== LAUNCH ONLINE ====");
    engine::Settings& settings = engine::Settings::instance();
    // The name the player typed on the connect page; without one, the
    // profile's name with a number, which the server makes unique anyway.
    std::string name = playerName;
    // With "MainPlayer" stored as Ana and a draw of 42, the name becomes Ana42; a typed name is
    // used unchanged.
    if (name.empty())
        name = settings.getString("MainPlayer") +
               std::to_string(engine::Random::global().rangeInclusive(0, 9998));
    engine::Log::info("player name is " + name);
    settings.setString("nameJWhite", name);
    settings.save();
    // When an interface is found, no copy is made and loginInterface keeps what it held. If that
    // is nothing, the null check further down ends the launch and onLineLaunched stays as it was.
    const std::vector<SmartFoxInterface*> found = scenes().findComponents<SmartFoxInterface>();
    if (!found.empty()) {
        engine::Log::warning(std::to_string(found.size()) + " loginIntefaces found ");
    } else if (engine::GameObject* model = onlineManager.get()) {
        // The copy of an earlier visit outlives its scene (a host-room game
        // goes on with it); left there, it would answer the same client's
        // events with the buttons and labels of a scene that is gone.
        for (LoginInterface* earlier : scenes().findComponents<LoginInterface>(true))
            if (&earlier->gameObject() != model &&
                earlier->gameObject().name() == "OnlineManager2") {
                engine::Log::info("Dropping the host-room client of an earlier visit");
                earlier->gameObject().destroy();
            }
        engine::Log::info("New SmartFoxInterface");
        engine::GameObject& copy = engine::GameObject::instantiate(*model);
        copy.setActive(true);
        loginInterface = &copy;
        // The host's room bears its login name, and the stored white name is
        // that same name: one name from here on.
        if (auto* lobby = copy.getComponentInChildren<LoginInterface>(true))
            lobby->playerName = name;
    } else {
        engine::Log::error("OnlineUIManager: no onlineManager template set");
    }
    engine::GameObject* copy = loginInterface.get();
    if (!copy) return;
    if (auto* lobby = copy->getComponentInChildren<LoginInterface>(true)) follow(*lobby);
    // The search for earlier copies above goes by this name, so the two strings must stay equal.
    copy->setName("OnlineManager2");
    // Only the first child is looked at: a room list placed elsewhere in the template would not be
    // given roomsList.
    if (!copy->children().empty())
        if (auto* list = copy->children().front()->getComponent<AddNewElement>())
            list->parentButton = roomsList;
    onLineLaunched = true;
}

void OnlineUIManager::succeedConnection() {
    engine::Log::info("Displaying the lobby");
    show(lobbyLayout, true);
}

void OnlineUIManager::beginGame() {
    show(lobbyLayout, false);
}

void OnlineUIManager::CreateRoomAndJoin() {
    engine::Log::info("==== CREATE GAME ====");
    show(lobbyLayout, false);
}

void OnlineUIManager::comeBack() {
    show(lobbyLayout, true);
}

void OnlineUIManager::returnLobby() {
    show(lobbyLayout, true);
    scenes().loadScene(kVoidScene, engine::LoadMode::Single);
}

void OnlineUIManager::GiveUp() {
    returnLobby();
}

void OnlineUIManager::CallVoidMain() {
    scenes().loadScene("Void");
}

void OnlineUIManager::loadLevel(const std::string& sceneName) {
    scenes().loadScene(sceneName, engine::LoadMode::Single);
}

// The answer makes no difference: either one goes back a page and loads the scene.
void OnlineUIManager::acknoledged(DialogAnswer) {
    if (UIScreenManager* screens = manager.get()) screens->HistoryBack();
    scenes().loadScene(kVoidScene, engine::LoadMode::Single);
}

// Closes no connection itself, it only logs and clears the launch flag. The error needs a recorded
// launch with no interface found; without a launch the call is silent, so a second call in a row
// logs no error.
void OnlineUIManager::Disconnect() {
    if (!scenes().findComponents<SmartFoxInterface>().empty())
        engine::Log::info("==== DISCONNECT ONLINE UI ====");
    else if (onLineLaunched)
        engine::Log::error("Disconnect without being connected");
    onLineLaunched = false;
}

void OnlineUIManager::SendMessageChat() {
    engine::Log::info("send Message chat");
    engine::InputField* input = chatInput.get();
    if (!input) return;
    const std::string text = input->text();
    if (!text.empty()) {
        if (LoginInterface* lobby = lobbyClient())
            lobby->sendMessage(text);
        else
            engine::Log::warning("Chat message not sent: no host-room client");
    }
    // Cleared whether or not the text could be sent.
    input->setText("");
}

// Replaces the whole label, so it expects the full history each time, not just the newest message.
void OnlineUIManager::showChatHistory(const std::string& history) {
    if (engine::Text* label = chatText.get()) label->setRichText(history);
}
