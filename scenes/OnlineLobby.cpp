/*
 * Builds the lobby scene for online play and keeps its widgets in step with the connection. The
 * builders run once and store pointers to the parts in OnlineLobbyRefs; from then on its update()
 * polls the connection and sets dialogs, status text and pages from what it finds. Two connections
 * are in play: the SmartFoxManager for the preset rooms, and a LoginInterface copied from a
 * template for the host rooms. Which of them the link dialog and Retry deal with depends on
 * whether the HostRooms page is active. Button handlers hold Refs, which they test before use.
 */
#include "scenes/OnlineLobby.h"

#include "engine/core/Log.h"
#include "localization/GameInit.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "online/AddNewElement.h"
#include "online/ButtonClick.h"
#include "online/ConnectionProcessManager.h"
#include "online/DisplayRoomsList.h"
#include "online/LobbyCounters.h"
#include "online/LoginInterface.h"
#include "online/OnlineControls.h"
#include "online/OnlineUIManager.h"
#include "online/Reconnection.h"
#include "online/RoomInfoDisplay.h"
#include "online/SmartFoxManager.h"
#include "scenes/MenuKit.h"
#include "scenes/UiKit.h"
#include "screens/ClickBinding.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenAnimator.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

namespace {

constexpr const char* kHostZone = "quillonHostRooms";

using menukit::card;
using menukit::heading;
using menukit::localize;
using menukit::muted;

// The name is also the page's key: EnableScreen("HostRooms"), EnableScreen("Rooms") and the
// findChild in onHostRooms() use the same strings, so rename a page in all these places together.
GameObject& page(const std::string& name, GameObject& screens) {
    GameObject& p = GameObject::create(name, &screens);
    p.addComponent<RectTransform>().stretch();
    p.addComponent<UIScreen>();
    addPanelMotion(p, PanelMotion::Page);
    return p;
}

// A label and, to its right, the value a counter component fills.
Text& counter(GameObject& parent, float y, const std::string& key, const std::string& value) {
    // The columns meet at x 368 (48 + 320) and the value ends at 504, which leaves the same 48
    // margin on the right of the 552 wide counters card.
    muted("Label " + key, parent, 48, y, 320, 64, key);
    return uikit::label("Value " + key, parent, 368, y, 136, 64, value, 40, uikit::palette().text,
                        true, TextAnchor::MiddleRight);
}

// The game room in which the player still sits alone, or null. With one user in the room it is
// returned and update() shows the waiting dialog; when a second one enters, the count of 2 gives
// null and the dialog goes. No manager or no client also means not waiting.
gameserver::RoomPtr waitingRoom() {
    SmartFoxManager* m = SmartFoxManager::existing();
    gameserver::Client* c = m ? m->smarFox() : nullptr;
    if (!c) return nullptr;
    const auto joined = c->joinedRooms();
    // Only the first joined room is looked at, and the empty test has to come before front(). The
    // default room is ruled out by name, so being alone there does not count as waiting for an
    // opponent.
    if (joined.empty() || joined.front()->name() == SmartFoxManager::DEFAULT_ROOM ||
        !joined.front()->isGame())
        return nullptr;
    return joined.front()->userCount() < 2 ? joined.front() : nullptr;
}

}  // namespace

// ---- Components -------------------------------------------------------------

void OnlineLobbyRefs::connect() {
    ConnectionProcessManager* c = connection.get();
    if (!c) return;
    // The name is handed over before login() is called. Without a name field the login still goes
    // ahead, with whatever name the manager holds.
    if (const InputField* field = nameField.get()) c->setPlayerName(*field);
    c->login();
}

// Switches the page first, so the player sees HostRooms even when the client cannot be started,
// then launches the client if needed and connects it.
void OnlineLobbyRefs::openHostRooms() {
    OnlineUIManager* ui = hostRooms.get();
    if (UIScreenManager* s = screens.get()) s->EnableScreen(std::string("HostRooms"));
    if (!ui) return;
    // Copied at every opening and ahead of the launch, so a name edited on the Connect page since
    // the last visit is taken over.
    if (const InputField* field = nameField.get()) ui->playerName = field->text();
    // The launch is skipped while onLineLaunched is set, but initAndConnect() below runs on each
    // opening. The copy is looked up only after this line because the launch is expected to
    // provide it; if none is found, an error is logged.
    if (!ui->onLineLaunched) ui->LaunchOnline();
    GameObject* copy = ui->loginInterface.get();
    if (LoginInterface* lobby = copy ? copy->getComponentInChildren<LoginInterface>(true) : nullptr)
        lobby->initAndConnect();
    else
        Log::error("OnlineLobby: the host-room client was not launched");
}

// Moves the player to the default room and keeps the connection. The dialog is not closed here:
// update() hides it once waitingRoom() stops finding a game room with a single user.
void OnlineLobbyRefs::leaveWaitingRoom() {
    SmartFoxManager* m = SmartFoxManager::existing();
    if (gameserver::Client* c = m ? m->smarFox() : nullptr)
        c->joinRoom(SmartFoxManager::DEFAULT_ROOM);
}

// Decides which connection showLink() and retryConnection() work on. A missing screen manager or
// page counts as "not on the host rooms", which selects the preset-room connection.
bool OnlineLobbyRefs::onHostRooms() const {
    const UIScreenManager* s = screens.get();
    const GameObject* host = s ? s->gameObject().findChild("HostRooms") : nullptr;
    return host && host->activeSelf();
}

// Uses the same page test as showLink(), so Retry acts on the connection whose trouble the dialog
// reports.
void OnlineLobbyRefs::retryConnection() {
    if (onHostRooms()) {
        OnlineUIManager* ui = hostRooms.get();
        GameObject* copy = ui ? ui->loginInterface.get() : nullptr;
        if (LoginInterface* lobby =
                copy ? copy->getComponentInChildren<LoginInterface>(true) : nullptr)
            lobby->retry();
        // Leaves even when no client copy was found; otherwise a Retry on the host-room page would
        // fall through and restart the preset-room connection.
        return;
    }
    SmartFoxManager::getInstance().retry();
}

// Turns the state of the current page's link into one string, such as "ONLINE_LOST|" followed by
// the reason, and touches the dialog only when that string differs from the last one. An empty
// string means there is nothing to report and hides the dialog.
void OnlineLobbyRefs::showLink() {
    const Reconnection* link = nullptr;
    if (onHostRooms()) {
        OnlineUIManager* ui = hostRooms.get();
        GameObject* copy = ui ? ui->loginInterface.get() : nullptr;
        if (LoginInterface* lobby =
                copy ? copy->getComponentInChildren<LoginInterface>(true) : nullptr)
            link = &lobby->link();
    } else if (SmartFoxManager* m = SmartFoxManager::existing()) {
        link = &m->link();
    }
    // Both can hold at once; failed then wins, in the string as well as in the title below.
    const bool failed = link && link->state() == Reconnection::State::Failed;
    const bool lost = link && link->showsLoss();
    std::string shown;
    if (failed || lost)
        shown = std::string(failed ? "ONLINE_FAILED" : "ONLINE_LOST") + "|" + link->reason();
    // Keeps the log to one line per change although this runs on every update. A new reason for
    // the same state counts as a change. Once the link has recovered the string is empty, so a
    // later loss with the same reason opens the dialog again.
    if (shown == linkShown_) return;
    linkShown_ = shown;
    GameObject* dialog = linkDialog.get();
    if (!dialog) return;
    dialog->setActive(!shown.empty());
    if (shown.empty()) return;
    const char* key = failed ? "ONLINE_FAILED" : "ONLINE_LOST";
    // The log gets the raw reason, while the player reads the wording that connectionReasonText()
    // makes of it.
    Log::info(std::string("OnlineLobby: ") + key + " (" + link->reason() + ")");
    if (Text* t = linkTitle.get()) t->setText(TextLocalization::Get(key));
    if (Text* t = linkReason.get()) t->setText(connectionReasonText(link->reason()));
}

// Polls instead of listening for events, so a change shows at the next update whatever caused it.
// The manager may not exist yet; that reads as not connected, not logged in and idle, which gives
// "ONLINE_CONNECTING".
void OnlineLobbyRefs::update() {
    SmartFoxManager* m = SmartFoxManager::existing();
    showLink();
    if (Button* b = connectButton.get()) b->interactable = m && m->Connected();
    const bool loggedIn = m && m->LoginSuccess();
    const Reconnection::State state = m ? m->link().state() : Reconnection::State::Idle;
    // The first match wins, so the order matters: a logged-in player sees "ONLINE_LOGGED_IN" even
    // if the connection is also up, and "ONLINE_CONNECTING" is what remains. This line describes
    // the preset-room connection only, even while the HostRooms page is open.
    const char* key = loggedIn                               ? "ONLINE_LOGGED_IN"
                      : m && m->Connected()                  ? "ONLINE_READY"
                      : state == Reconnection::State::Failed ? "ONLINE_FAILED"
                      : m && m->link().showsLoss()           ? "ONLINE_LOST"
                                                             : "ONLINE_CONNECTING";
    if (Text* t = status.get(); t && statusKey_ != key) {
        statusKey_ = key;
        t->setText(TextLocalization::Get(key));
        Log::info(std::string("OnlineLobby: ") + key);
    }
    // The flag makes the move to the Rooms page happen once. Without it each update after the
    // login would call up Rooms again and pull the player off the HostRooms page.
    if (loggedIn && !roomsShown_) {
        roomsShown_ = true;
        if (UIScreenManager* s = screens.get()) s->EnableScreen(std::string("Rooms"));
    }
    // Remembers the count so that the log gets a line only when the list grows or shrinks. The
    // line model hangs on the card and not in this list, so it is not counted.
    if (GameObject* l = roomList.get(); l && l->children().size() != lines_) {
        lines_ = l->children().size();
        Log::info("OnlineLobby: " + std::to_string(lines_) + " room lines");
    }
    if (GameObject* w = waitingDialog.get()) {
        const bool waiting = waitingRoom() != nullptr;
        if (w->activeSelf() != waiting) w->setActive(waiting);
    }
}

// The room line is looked up among the parents at the click, not here, so the button joins the
// room of whichever line it sits in at that moment.
void RoomLineButton::onEnable() {
    Button* b = gameObject().getComponent<Button>();
    if (!b) return;
    click_ = b->onClick.subscribe([this] {
        if (RoomInfoDisplay* line = gameObject().getComponentInParent<RoomInfoDisplay>())
            line->joinRoom();
    });
}

void RoomLineButton::onDisable() {
    // The handler captures `this`, so the subscription is kept no longer than the button is
    // enabled; onEnable() makes a new one.
    click_.reset();
}

// ---- The scene ----------------------------------------------------------------

namespace {

// One line of the preset-room list: the room's name, its occupancy, join / leave.
GameObject& roomLineModel(GameObject& parent) {
    // The template that DisplayRoomsList gets as its RoomButtonModel. Across the 1040 width the
    // name takes 40 to 520, the count 520 to 680 and the button 720 to 1000, leaving 40 free on
    // the right.
    const uikit::Palette& p = uikit::palette();
    GameObject& line = uikit::element("RoomLine", parent, 0, 0, 1040, 112);
    line.addComponent<LayoutElement>().preferredHeight = 112;
    uikit::panel(line, p.control, 24).raycastTarget = false;
    auto& info = line.addComponent<RoomInfoDisplay>();
    info.roomName = &uikit::label("RoomName", line, 40, 0, 480, 112, "", 40, p.text, true);
    info.playerCount = &uikit::label("PlayerCount", line, 520, 0, 160, 112, "0/2", 40, p.mutedText,
                                     true, TextAnchor::MiddleCenter);
    Button& b = uikit::button("Join", line, 720, 8, 280, "join", true);
    b.gameObject().addComponent<RoomLineButton>();
    info.button = &b;
    if (GameObject* caption = b.gameObject().findChild("Text"))
        info.buttonText = caption->getComponent<Text>();
    // The model itself stays hidden; its texts and button serve only as a pattern for the list's
    // lines.
    line.setActive(false);
    return line;
}

// The host-room client's template, copied when the host-room page opens:
// the client itself and, on its first child, the room-button list.
GameObject& hostClientModel(GameObject& parent, GameObject& roomButton, Text& online,
                            Text& waiting) {
    GameObject& model = GameObject::create("OnlineManager", &parent);
    // Switched off before the components go on, so that the template's own LoginInterface and room
    // list are not enabled while the scene is being built.
    model.setActive(false);
    auto& lobby = model.addComponent<LoginInterface>();
    lobby.zoneName = kHostZone;
    lobby.onlineManager2 = &model;  // the copy's own object, once copied
    lobby.playerOnline = &online;
    lobby.playerWaiting = &waiting;
    GameObject& buttons = GameObject::create("RoomButtons", &model);
    auto& list = buttons.addComponent<AddNewElement>();
    list.elementButton = &roomButton;
    list.onlineManager = &model;
    return model;
}

// What the lobby's pages share: the page manager and the references the
// buttons and the tests go by.
struct LobbyFrame {
    GameObject& canvas;
    OnlineLobbyRefs& refs;
    GameObject& screens;
    UIScreenManager& manager;
    // The click handlers live on after this struct is gone, so they capture a copy of this Ref and
    // not the references above, which serve only during the build.
    Ref<OnlineLobbyRefs> self;
};

LobbyFrame lobbyFrame() {
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = uikit::canvas("OnlineLobby", p.background);
    canvas.addComponent<GameInit>();
    auto& refs = canvas.addComponent<OnlineLobbyRefs>();

    GameObject& screens = GameObject::create("Screens", &canvas);
    screens.addComponent<RectTransform>().stretch();
    auto& manager = screens.addComponent<UIScreenManager>();
    // Page 0 is Connect, the first page that buildOnlineLobby() puts under Screens. Building
    // another page ahead of it would change what this index points to.
    manager.defaultPage = 0;
    refs.screens = &manager;
    return {canvas, refs, screens, manager, Ref<OnlineLobbyRefs>(&refs)};
}

// A page's title, right of its first button.
void pageTitle(GameObject& parent, const std::string& key) {
    // The button to the left spans 96 to 336, so the title starts clear of it at 380. It ends at
    // 1540, which centres the box on the 1920 wide page.
    localize(uikit::label("Title", parent, 380, 40, 1160, 112, key, uikit::kTitleSize,
                          uikit::palette().text, true));
}

// Back to the home menu, at the top left of a page.
void homeButton(GameObject& parent) {
    Button& back = localize(uikit::button("Back", parent, 96, 40, 240, "BACK", false));
    bindClick(back, [] { LoadScene::instance().callScene(LoadScene::SCENE_HOME); });
}

// Cancel at the top left of a host-room page: the connection closes.
void cancelButton(GameObject& parent, UIScreenManager& manager) {
    Button& cancel = localize(uikit::button("Cancel", parent, 96, 40, 240, "CANCEL", false));
    // Unlike the other buttons, no click is bound here: the CancelConnection component handles it
    // and needs the page manager for that.
    cancel.gameObject().addComponent<CancelConnection>().manager = &manager;
}

// The way to the host rooms, from the connect and the rooms pages.
Button& hostRoomsButton(GameObject& parent, float x, float y, float w, Ref<OnlineLobbyRefs> self) {
    Button& hostRooms =
        localize(uikit::button("HostRoomsButton", parent, x, y, w, "ONLINE_HOST_ROOMS", false));
    bindClick(hostRooms, [self] {
        if (self) self->openHostRooms();
    });
    // Returned so that the caller can keep it; the Connect page stores its button in the refs, the
    // Rooms page ignores the result.
    return hostRooms;
}

// The player's card: the name, the connection's button and its state.
void playerCard(GameObject& connectPage, const LobbyFrame& f) {
    const uikit::Palette& p = uikit::palette();
    OnlineLobbyRefs& refs = f.refs;
    GameObject& who = card("Player", connectPage, 460, 220, 1000, 560);
    heading("NameTitle", who, 64, 48, 872, "LOBBY_YOUR_NAME");
    InputField& name = uikit::inputField("Name", who, 64, 136, 872, "ONLINE_NAME_PROMPT");
    if (GameObject* ph = name.placeholder.get())
        if (Text* t = ph->getComponent<Text>()) localize(*t);
    name.characterLimit = 24;
    refs.nameField = &name;
    Button& connect = uikit::button("Connect", who, 64, 280, 872, "Connex", true);
    connect.interactable = false;  // until the connection is up
    // Sits on the button's own object and is also stored in the refs, because
    // OnlineLobbyRefs::connect() passes the name and the login through it.
    auto& cpm = connect.gameObject().addComponent<ConnectionProcessManager>();
    cpm.button = &connect;
    refs.connection = &cpm;
    refs.connectButton = &connect;
    bindClick(connect, [self = f.self] {
        if (self) self->connect();
    });
    // Starts empty, since update() writes the text as soon as it has worked out the connection's
    // state.
    refs.status = &uikit::label("Status", who, 64, 408, 872, 80, "", uikit::kTextSize, p.mutedText,
                                false, TextAnchor::MiddleCenter);
}

// Connect: the name and the connection.
void connectPage(const LobbyFrame& f) {
    GameObject& connectPage = page("Connect", f.screens);
    homeButton(connectPage);
    pageTitle(connectPage, "LOBBY_TITLE");
    playerCard(connectPage, f);
    f.refs.hostRoomsButton = &hostRoomsButton(connectPage, 560, 860, 800, f.self);
}

// The counters of the server: players and rooms, and the name played under.
void countersCard(GameObject& roomsPage) {
    const uikit::Palette& p = uikit::palette();
    GameObject& counters = card("Counters", roomsPage, 1272, 192, 552, 420);
    heading("CountersTitle", counters, 48, 32, 456, "ONLINE_PLAYERS_AND_ROOMS", 40);
    // counter() returns the value's label, so the component lands on the same object as the Text
    // it fills; the "..." stands there until then.
    counter(counters, 128, "ONLINE_PLAYERS", "...").gameObject().addComponent<DisplayPlayerCount>();
    counter(counters, 208, "LOBBY_ROOMS", "...").gameObject().addComponent<DisplayRoomCount>();
    muted("NameLabel", counters, 48, 288, 456, 48, "LOBBY_YOUR_NAME", 32);
    uikit::label("PlayerName", counters, 48, 336, 456, 64, "...", 40, p.accent, true)
        .gameObject()
        .addComponent<DispName>();
}

// Rooms: the preset rooms and the counters.
void roomsPage(const LobbyFrame& f) {
    GameObject& roomsPage = page("Rooms", f.screens);
    homeButton(roomsPage);
    pageTitle(roomsPage, "ONLINE_PRESET_ROOMS");
    GameObject& roomsCard = card("RoomsCard", roomsPage, 96, 192, 1128, 840);
    // The list keeps a margin of 24 on all sides of the 1128 by 840 card: 24 + 1080 + 24 across
    // and 24 + 792 + 24 down.
    ScrollRect& rooms = uikit::scrollList("RoomList", roomsCard, 24, 24, 1080, 792, 12);
    GameObject& lines = rooms.content->gameObject();
    auto& list = lines.addComponent<DisplayRoomsList>();
    // The parent is the card, not the list's content, so the hidden model takes no part in the
    // list's layout or in the line count that update() logs.
    list.RoomButtonModel = &roomLineModel(roomsCard);
    f.refs.roomList = &lines;
    countersCard(roomsPage);
    hostRoomsButton(roomsPage, 1272, 660, 552, f.self);
}

// The open host rooms: a new room, the list of rooms to join and the
// counters; the template of the host-room client goes on the page.
void openRoomsCard(GameObject& layout, GameObject& hostPage, OnlineUIManager& ui,
                   OnlineLobbyRefs& refs) {
    const uikit::Palette& p = uikit::palette();
    GameObject& open = card("OpenRooms", layout, 96, 192, 820, 840);
    Button& create =
        localize(uikit::button("CreateRoom", open, 40, 32, 740, "ONLINE_CREATE_ROOM", true));
    refs.createRoom = &create;
    Ref<OnlineUIManager> uiRef(&ui);
    // The client copy does not exist while the scene is built, since openHostRooms() launches it
    // later, so it is looked up at each click. A lobby that was found also proves that `m` is not
    // null, which is why `m` is used below without a test of its own.
    bindClick(create, [uiRef] {
        OnlineUIManager* m = uiRef.get();
        GameObject* copy = m ? m->loginInterface.get() : nullptr;
        LoginInterface* lobby = copy ? copy->getComponentInChildren<LoginInterface>(true) : nullptr;
        if (!lobby) return;
        lobby->CreateRoomORJoinRoom();
        m->CreateRoomAndJoin();
    });
    heading("OpenTitle", open, 40, 160, 740, "ONLINE_OPEN_ROOMS", 40);
    ScrollRect& hostList = uikit::scrollList("HostRoomList", open, 40, 240, 740, 440, 12);
    ui.roomsList = &hostList.content->gameObject();
    Text& online = uikit::label("PlayerOnline", open, 360, 704, 380, 56, "0", 36, p.text, true,
                                TextAnchor::MiddleRight);
    muted("OnlineLabel", open, 40, 704, 320, 56, "ONLINE_PLAYERS", 32);
    Text& waiting = uikit::label("PlayerWaiting", open, 360, 764, 380, 56, "0", 36, p.text, true,
                                 TextAnchor::MiddleRight);
    muted("WaitingLabel", open, 40, 764, 320, 56, "LOBBY_ROOMS", 32);
    // The same two labels also go into the client template below, so the page's manager and the
    // client share one pair of counters.
    ui.playerOnline = &online;
    ui.playerWaiting = &waiting;

    GameObject& roomButton = uikit::element("HostRoomButtonModel", open, 0, 0, 716, 96);
    roomButton.addComponent<LayoutElement>().preferredHeight = 96;
    uikit::panel(roomButton, p.control, 22);
    roomButton.addComponent<Button>();
    uikit::label("Label", roomButton, 32, 0, 652, 96, "", 36, p.text, true);
    roomButton.addComponent<ButtonClick>();
    roomButton.setActive(false);
    // Comes last because the template stores pointers to the room button model and the two labels,
    // which have to exist by then.
    ui.onlineManager = &hostClientModel(hostPage, roomButton, online, waiting);
}

// The host-room chat: what was said, and a line to say more.
void chatCard(GameObject& layout, OnlineUIManager& ui, OnlineLobbyRefs& refs) {
    const uikit::Palette& p = uikit::palette();
    GameObject& chat = card("Chat", layout, 964, 192, 860, 840);
    heading("ChatTitle", chat, 40, 32, 780, "LOBBY_CHAT", 40);
    GameObject& history = uikit::element("History", chat, 40, 112, 780, 560);
    uikit::panel(history, p.background, 20).raycastTarget = false;
    Text& chatText = uikit::label("ChatText", history, 24, 16, 732, 528, "", 32, p.text);
    // Anchored at the bottom, so that a short conversation stands just above the input line
    // instead of at the top of the box.
    chatText.alignment = TextAnchor::LowerLeft;
    ui.chatText = &chatText;
    refs.chatText = &chatText;
    InputField& chatInput =
        uikit::inputField("ChatInput", chat, 40, 704, 540, "ONLINE_CHAT_PROMPT");
    if (GameObject* ph = chatInput.placeholder.get())
        if (Text* t = ph->getComponent<Text>()) localize(*t);
    chatInput.characterLimit = 200;
    // Stored twice: the manager gets the field for the chat itself, the refs make it reachable for
    // tests.
    ui.chatInput = &chatInput;
    refs.chatInput = &chatInput;
    Button& send = localize(uikit::button("Send", chat, 604, 704, 216, "LOBBY_SEND", true));
    refs.sendChat = &send;
    bindClick(send, [uiRef = Ref<OnlineUIManager>(&ui)] {
        if (OnlineUIManager* m = uiRef.get()) m->SendMessageChat();
    });
}

// HostRooms: "connecting" until the host-room lobby is up, then the lobby
// with its rooms and its chat.
void hostRoomsPage(const LobbyFrame& f) {
    const uikit::Palette& p = uikit::palette();
    GameObject& hostPage = page("HostRooms", f.screens);
    auto& ui = hostPage.addComponent<OnlineUIManager>();
    f.refs.hostRooms = &ui;
    cancelButton(hostPage, f.manager);
    pageTitle(hostPage, "ONLINE_HOST_ROOMS");
    muted("Connecting", hostPage, 380, 480, 1160, 80, "ONLINE_CONNECTING").alignment =
        TextAnchor::MiddleCenter;
    GameObject& layout = uikit::element("LobbyLayout", hostPage, 0, 0, 1920, 1080);
    // The fixed 1920 by 1080 rectangle is replaced by a stretched one, so the layout follows the
    // page's size. The pointer is used untested and relies on element() adding a RectTransform.
    layout.getComponent<RectTransform>()->stretch();
    uikit::panel(layout, p.background, 0).raycastTarget = false;
    // Hidden until the host-room lobby is up, which leaves the "connecting" text in view. The
    // cards are added to it afterwards, while it is inactive.
    layout.setActive(false);
    ui.lobbyLayout = &layout;
    // The layout hides the title and cancel while shown: draw them again on it.
    cancelButton(layout, f.manager);
    pageTitle(layout, "ONLINE_HOST_ROOMS");
    openRoomsCard(layout, hostPage, ui, f.refs);
    chatCard(layout, ui, f.refs);
}

// The waiting dialog, over the rooms page.
void waitingDialog(const LobbyFrame& f) {
    const uikit::Palette& p = uikit::palette();
    // Hangs on the canvas and not on a page, so switching pages does not hide it; update() alone
    // opens and closes it after the build.
    GameObject& wait = GameObject::create("WaitingDialog", &f.canvas);
    wait.addComponent<RectTransform>().stretch();
    wait.addComponent<Image>().color = {6, 8, 14, 170};
    GameObject& window = uikit::element("Window", wait, 560, 340, 800, 400);
    uikit::panel(window, p.panel, 40).shaded = true;
    localize(uikit::label("Text", window, 48, 64, 704, 112, "LOBBY_WAITING", 44, p.text, true,
                          TextAnchor::MiddleCenter));
    Button& cancelWait = localize(uikit::button("Cancel", window, 220, 240, 360, "CANCEL", false));
    bindClick(cancelWait, [self = f.self] {
        if (self) self->leaveWaitingRoom();
    });
    f.refs.waitingDialog = &wait;
    f.refs.cancelWaiting = &cancelWait;
    wait.setActive(false);
}

// The link dialog, over everything: the lost or failed connection, its
// reason, Retry and Back.
void linkDialog(const LobbyFrame& f) {
    const uikit::Palette& p = uikit::palette();
    GameObject& veil = GameObject::create("LinkDialog", &f.canvas);
    veil.addComponent<RectTransform>().stretch();
    veil.addComponent<Image>().color = {6, 8, 14, 190};
    GameObject& window = uikit::element("Window", veil, 300, 300, 1320, 480);
    uikit::panel(window, p.panel, 40).shaded = true;
    // Not passed through localize() like the fixed captions: showLink() writes the title itself,
    // as it changes between a lost and a failed connection. The key given here is only a starting
    // text.
    f.refs.linkTitle = &uikit::label("Title", window, 48, 48, 1224, 96, "ONLINE_LOST", 44, p.text,
                                     true, TextAnchor::MiddleCenter);
    f.refs.linkReason = &uikit::label("Reason", window, 48, 160, 1224, 120, "", uikit::kTextSize,
                                      p.mutedText, false, TextAnchor::MiddleCenter);
    Button& retry = localize(uikit::button("Retry", window, 700, 328, 400, "ONLINE_RETRY", true));
    bindClick(retry, [self = f.self] {
        if (self) self->retryConnection();
    });
    Button& back = localize(uikit::button("Back", window, 220, 328, 400, "BACK", false));
    bindClick(back, [] { LoadScene::instance().callScene(LoadScene::SCENE_HOME); });
    f.refs.linkDialog = &veil;
    f.refs.retry = &retry;
    // Starts hidden, in line with showLink(), which opens it only when there is a loss or a
    // failure to report.
    veil.setActive(false);
}

}  // namespace

void buildOnlineLobby(SceneBuild& scene) {
    (void)scene;
    // The frame comes first because everything else hangs on its canvas or its Screens object.
    // Connect has to be the first page, to match defaultPage 0. The dialogs follow Screens as
    // later children of the canvas, with the link dialog last so that it lies over the waiting
    // dialog too.
    const LobbyFrame frame = lobbyFrame();
    connectPage(frame);
    roomsPage(frame);
    hostRoomsPage(frame);
    waitingDialog(frame);
    linkDialog(frame);
}
