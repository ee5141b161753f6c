// The preset-room lobby: its room lines, their occupancy, labels and
// buttons, the game's launch from a full room, and the counters.
#include "OnlineFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "online/AutoPlay.h"
#include "online/DisplayRoomsList.h"
#include "online/LobbyCounters.h"
#include "online/RoomInfoDisplay.h"

namespace online_test {
namespace {

// Builds a small lobby screen by hand: an inactive line model, the list that copies it for each
// room, and three counters. Tests read what a player would see, through the texts of the lines and
// counters, while peers change the rooms from outside. The pointers stay good after the game has
// loaded because the whole screen is kept across scene loads.
class PresetLobby : public OnlineFixture {
protected:
    engine::GameObject* list = nullptr;
    engine::Text* players = nullptr;
    engine::Text* rooms = nullptr;
    engine::Text* name = nullptr;
    int gameLoads = 0;
    engine::Subscription loads;

    PresetLobby() {
        engine.scenes().registerScene("SIMPLEWOOD",
                                      [](engine::SceneBuild& b) { b.create("GameRoot"); });
        // The comparison adds 1 for the game scene and 0 for any other, so gameLoads also reveals
        // a second launch that isLoaded could not show.
        loads = engine.scenes().sceneLoaded.subscribe(
            [this](const std::string& s) { gameLoads += s == "SIMPLEWOOD"; });
        engine::GameObject& lobby = engine::GameObject::create("Lobby screen");
        // Kept through the game's load, to see that a line launches once.
        lobby.dontDestroyOnLoad();
        engine::GameObject& model = lineModel(lobby);
        list = &engine::GameObject::create("Rooms", &lobby);
        // Put in before the list component exists, to see that the list clears leftovers when it
        // starts.
        engine::GameObject::create("Stale line", list);
        list->addComponent<DisplayRoomsList>().RoomButtonModel = &model;
        players = &counter<DisplayPlayerCount>(lobby);
        rooms = &counter<DisplayRoomCount>(lobby);
        name = &counter<DispName>(lobby);
    }

    // The model stays inactive and serves only to be copied. Its fields point to its own children,
    // and a copy must point to its own in turn, or all the rooms would write into the same texts.
    static engine::GameObject& lineModel(engine::GameObject& parent) {
        engine::GameObject& line = engine::GameObject::create("Line", &parent);
        line.setActive(false);
        auto& info = line.addComponent<RoomInfoDisplay>();
        info.roomName = &engine::GameObject::create("Name", &line).addComponent<engine::Text>();
        info.playerCount = &engine::GameObject::create("Count", &line).addComponent<engine::Text>();
        engine::GameObject& button = engine::GameObject::create("Button", &line);
        info.button = &button.addComponent<engine::Button>();
        info.buttonText =
            &engine::GameObject::create("Label", &button).addComponent<engine::Text>();
        return line;
    }
    template <class Counter>
    static engine::Text& counter(engine::GameObject& parent) {
        // The counter is given no reference to its text: it has to find it on its own object, so
        // the text is added first.
        engine::GameObject& o = engine::GameObject::create("Counter", &parent);
        engine::Text& t = o.addComponent<engine::Text>();
        o.addComponent<Counter>();
        return t;
    }

    // Finds a line by the room name it displays and skips children that are not lines. Gives null
    // when the room has no line yet.
    RoomInfoDisplay* line(const std::string& room) const {
        for (engine::GameObject* child : list->children())
            if (auto* info = child->getComponent<RoomInfoDisplay>();
                info && info->roomName->text() == room)
                return info;
        return nullptr;
    }
    // This and the next two helpers use the line without a null check, so a test must first wait
    // until the lines exist.
    std::string count(const std::string& room) const { return line(room)->playerCount->text(); }
    std::string label(const std::string& room) const { return line(room)->buttonText->text(); }
    bool usable(const std::string& room) const { return line(room)->button->interactable; }
};

TEST_F(PresetLobby, EveryGameRoomGetsALineOnceLoggedInAndTheCountersFollow) {
    // Nobody is logged in yet. The frames give the components time to start, so the placeholders
    // and the empty list are their own doing.
    frames(3);
    EXPECT_EQ(players->text(), "...");
    EXPECT_EQ(rooms->text(), "...");
    EXPECT_EQ(name->text(), "...");
    EXPECT_EQ(list->findChild("Stale line"), nullptr) << "the list starts empty";
    EXPECT_TRUE(list->children().empty()) << "no line before the login";

    // One player is already in the lobby when the device arrives, so the player counter has to
    // reach 2 and not merely 1.
    addPeer("Other");
    peerJoins(*peers.back(), "Lobby");
    SmartFoxManager& m = deviceInLobby("Dev");
    // The server has 13 rooms. The lobby gets no line, which leaves 12, while the room counter
    // below shows the full 13.
    ASSERT_TRUE(runUntil([&] { return list->children().size() == 12; }));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list->children()[i]->getComponent<RoomInfoDisplay>()->roomName->text(),
                  "Room " + std::to_string(i + 1))
            << "the zone's order, without \"Lobby\"";
    ASSERT_TRUE(runUntil([&] { return players->text() == "2"; })) << players->text();
    EXPECT_EQ(rooms->text(), "13") << "\"Lobby\" counts";
    EXPECT_EQ(name->text(), m.PlayerName());
    EXPECT_EQ(count("Room 1"), "0/2");
}

TEST_F(PresetLobby, ALineShowsItsOccupancyAndJoinsOrLeavesItsRoom) {
    SmartFoxManager& m = deviceInLobby("Dev");
    ASSERT_TRUE(runUntil([&] { return list->children().size() == 12; }));
    // This peer comes after the lines were made, so the new count must come from an update and not
    // from the first filling.
    Peer& waiting = addPeer("Waiting");
    peerJoins(waiting, "Room 3");
    ASSERT_TRUE(runUntil([&] { return count("Room 3") == "1/2"; }));
    EXPECT_EQ(label("Room 3"), "join");
    EXPECT_TRUE(usable("Room 3"));

    // The setting is checked with no wait after it, so the line must turn online play on before it
    // returns. The join itself needs the server's answer.
    line("Room 5")->joinRoom();
    EXPECT_EQ(settings().getInt("isOnline"), 1);
    ASSERT_TRUE(runUntil([&] { return count("Room 5") == "1/2"; }));
    EXPECT_EQ(m.currentRoom->name(), "Room 5");
    // Rooms 3 and 5 both stand at 1/2, so the label cannot follow from the count: only the room
    // this device is in offers to leave.
    EXPECT_EQ(label("Room 5"), "leave");
    EXPECT_EQ(label("Room 3"), "join");

    line("Room 5")->joinRoom();  // its own room: leave it
    // The count (from the lobby's list) and the join of "Lobby" come in
    // separate server events, and the line shows them at its next fixed step.
    ASSERT_TRUE(runUntil([&] {
        return count("Room 5") == "0/2" && label("Room 5") == "join";
    })) << count("Room 5") << " " << label("Room 5");
    EXPECT_EQ(m.currentRoom->name(), "Lobby");
}

TEST_F(PresetLobby, AFullRoomIsClosedToOthersAndLaunchesNothingOutsideIt) {
    deviceInLobby("Dev");
    ASSERT_TRUE(runUntil([&] { return list->children().size() == 12; }));
    // Two peers fill the room while the device stays in the lobby, so its line sees a full room it
    // does not belong to.
    Peer& a = addPeer("A");
    Peer& b = addPeer("B");
    peerJoins(a, "Room 7");
    peerJoins(b, "Room 7");
    ASSERT_TRUE(runUntil([&] { return count("Room 7") == "2/2"; }));
    EXPECT_FALSE(usable("Room 7"));
    // Time for a mistaken launch to show itself before the counter is checked.
    frames(30);
    EXPECT_EQ(gameLoads, 0) << "only the room's two players launch";
    // One player leaving brings the room from 2/2 to 1/2, and the line must become usable again.
    peerJoins(b, "Lobby");
    ASSERT_TRUE(runUntil([&] { return count("Room 7") == "1/2"; }));
    EXPECT_TRUE(usable("Room 7"));
}

TEST_F(PresetLobby, TheSecondPlayerInLaunchesTheGameOnceWithTheRoomsOrder) {
    settings().setString("miniName", "");
    // The order of arrival decides the colours: the player already in the room gets white and the
    // one who joins through the line gets black. Swapping these steps would swap the names checked
    // below.
    Peer& first = addPeer("First");
    peerJoins(first, "Room 2");
    deviceInLobby("Second");
    ASSERT_TRUE(runUntil([&] { return list->children().size() == 12; }));
    line("Room 2")->joinRoom();
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("SIMPLEWOOD"); }));
    EXPECT_EQ(settings().getString("miniName"), "SIMPLEWOOD");
    EXPECT_EQ(settings().getString("nameJWhite"), "First");
    EXPECT_EQ(settings().getString("nameJBlack"), "Second");
    // The line can still be read after the scene change because the lobby screen was kept.
    EXPECT_TRUE(line("Room 2")->gameLaunched);
    // The room stays full during these frames, so the condition for a launch keeps holding. Only
    // the line's own gameLaunched flag stands between that and a second load.
    frames(120);
    EXPECT_EQ(gameLoads, 1) << "the room keeps its two players; the line launched once";
}

TEST_F(PresetLobby, TheAutoplayDriverUsesTheLinesAPlayerWould) {
    Peer& waiting = addPeer("Waiting");
    // A room in the middle of the list, so that a driver which simply took the first line would be
    // found out.
    peerJoins(waiting, "Room 6");
    AutoPlay& driver = AutoPlay::begin("CareFree");
    driver.quitAtEnd = false;
    // The test does not log in: the driver has to do that itself. Until then the line does not
    // exist, hence the null test before its flag is read.
    ASSERT_TRUE(runUntil([&] { return line("Room 6") && line("Room 6")->gameLaunched; }))
        << "the driver joins where a player waits, by its line";
    EXPECT_EQ(settings().getInt("isOnline"), 1);
    ASSERT_TRUE(runUntil([&] { return engine.scenes().isLoaded("SIMPLEWOOD"); }));
    frames(30);
    EXPECT_EQ(gameLoads, 1) << "the line launched the game, the driver did not again";
}

}  // namespace
}  // namespace online_test
