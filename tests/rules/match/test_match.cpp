// The match's facts as the stored settings give them, and back: a table of
// stored settings, the facts and seats read from them, and the file left as
// it was when the unchanged match is written back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "setup/NotifyName.h"

namespace {

struct Plain : engine::Component {};

std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MatchFromSettings : public ::testing::Test {
protected:
    std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                 ("match_settings_" + std::to_string(::getpid()) + ".json");
    engine::LogCapture log;
    Board board;

    MatchFromSettings() { std::filesystem::remove(file); }
    ~MatchFromSettings() override {
        // With the copies the store sets aside when a value has the wrong type.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec))
            if (e.path().filename().string().starts_with(file.filename().string()))
                std::filesystem::remove(e.path(), ec);
    }

    // The settings a case stores, saved and read again from the file, as a
    // game finds them.
    engine::Settings& stored(const std::function<void(engine::Settings&)>& write) {
        std::filesystem::remove(file);
        engine::Settings& s = engine::Settings::useFile(file);
        s.deleteAll();
        write(s);
        EXPECT_TRUE(s.save());
        return engine::Settings::useFile(file);
    }
    static Match::ComputerName setUp() { return &NotifyName::marksComputer; }
};

struct Case {
    const char* name;
    std::function<void(engine::Settings&)> write;
    MatchKind kind;
    SeatKind white, black;
    std::string whiteName, blackName;
    int first, games;
    std::string theme, vela;
    bool warned;  // the stored "isOnline" is neither 0 nor 1
};

TEST_F(MatchFromSettings, StoredSettingsGiveTheFactsAndTheSeatsAndAreWrittenBackUnchanged) {
    const Case cases[] = {
        {"two people, everything stored",
         [](engine::Settings& s) {
             s.setString("nameJWhite", "Ana");
             s.setString("nameJBlack", "Bako");
             s.setInt("playerMain", 2);
             s.setString("miniName", "SIMPLEWOOD");
             s.setString("velaActive", "Vela");
             s.setInt("NbManches", 3);
             s.setInt("isOnline", 0);
         },
         MatchKind::TwoPeople, SeatKind::Person, SeatKind::Person, "Ana", "Bako", 2, 3,
         "SIMPLEWOOD", "Vela", false},
        {"nothing stored", [](engine::Settings&) {}, MatchKind::TwoPeople, SeatKind::Person,
         SeatKind::Person, "", "", 0, 1, "", "", false},
        {"a character plays black",
         [](engine::Settings& s) {
             s.setString("nameJWhite", "Ana");
             s.setString("nameJBlack", "Glutton(AI)");
             s.setInt("playerMain", 1);
         },
         MatchKind::AgainstComputer, SeatKind::Person, SeatKind::Computer, "Ana", "Glutton(AI)", 1,
         1, "", "", false},
        {"the master plays white against a character",
         [](engine::Settings& s) {
             s.setString("nameJWhite", "Master(AI)");
             s.setString("nameJBlack", "Mixed(AI)");
             s.setInt("isOnline", 0);
         },
         MatchKind::AgainstComputer, SeatKind::Computer, SeatKind::Computer, "Master(AI)",
         "Mixed(AI)", 0, 1, "", "", false},
        // The older level names carry no mark: the game scene never woke a
        // computer for them, so they stay people's names.
        {"an older level name",
         [](engine::Settings& s) {
             s.setString("nameJWhite", "Easy AI");
             s.setString("nameJBlack", "Bako");
         },
         MatchKind::TwoPeople, SeatKind::Person, SeatKind::Person, "Easy AI", "Bako", 0, 1, "", "",
         false},
        // Online, a name is the peer's login whatever it says.
        {"online",
         [](engine::Settings& s) {
             s.setString("nameJWhite", "Robot(AI)");
             s.setString("nameJBlack", "Bako");
             s.setInt("isOnline", 1);
         },
         MatchKind::Online, SeatKind::Person, SeatKind::Person, "Robot(AI)", "Bako", 0, 1, "", "",
         false},
        {"a damaged online flag",
         [](engine::Settings& s) {
             s.setString("nameJBlack", "Glutton(AI)");
             s.setInt("isOnline", 7);
         },
         MatchKind::AgainstComputer, SeatKind::Person, SeatKind::Computer, "", "Glutton(AI)", 0, 1,
         "", "", true},
        {"an online flag stored as text", [](engine::Settings& s) { s.setString("isOnline", "1"); },
         MatchKind::TwoPeople, SeatKind::Person, SeatKind::Person, "", "", 0, 1, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        engine::Settings& s = stored(c.write);
        const std::string before = bytesOf(file);
        const Match match = Match::fromSettings(s, setUp(), board);
        EXPECT_EQ(match.kind(), c.kind);
        EXPECT_EQ(match.seat(Board::PAWN_IS_WHITE).kind(), c.white);
        EXPECT_EQ(match.seat(Board::PAWN_IS_BLACK).kind(), c.black);
        EXPECT_EQ(match.seat(Board::PAWN_IS_WHITE).name(), c.whiteName);
        EXPECT_EQ(match.seat(Board::PAWN_IS_BLACK).name(), c.blackName);
        EXPECT_EQ(match.facts().firstPlayer, c.first);
        EXPECT_EQ(match.facts().gamesInSeries, c.games);
        EXPECT_EQ(match.facts().theme, c.theme);
        EXPECT_EQ(match.facts().vela, c.vela);
        EXPECT_EQ(log.contains(engine::LogLevel::Warning, "neither 0 nor 1"), c.warned);
        EXPECT_EQ(&match.board(), &board);
        // Reading changed nothing, and the unchanged match writes nothing.
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_FALSE(match.writeTo(s));
        ASSERT_TRUE(s.save());
        EXPECT_EQ(bytesOf(file), before);
    }
}

// Changed facts are written under the keys they came from, and a match made
// from what was written has the same facts.
TEST_F(MatchFromSettings, ChangedFactsAreWrittenWhereTheyWereReadAndReadBackTheSame) {
    const MatchFacts cases[] = {
        {MatchKind::AgainstComputer,
         "Ana",
         "Traveller(AI)",
         {false, true},
         1,
         "HOLYWOOD",
         "Ana",
         5},
        {MatchKind::TwoPeople, "Bako", "Ana", {false, false}, 2, "SIMPLEWOOD", "", 1},
        {MatchKind::Online, "Host", "Guest", {false, false}, 1, "SIMPLEWOOD", "", 1},
    };
    for (const MatchFacts& f : cases) {
        SCOPED_TRACE(matchKindName(f.kind));
        engine::Settings& s = stored([](engine::Settings& st) {
            st.setString("nameJWhite", "Someone");
            st.setInt("isOnline", 1);
            st.setString("Langue", "English");  // not the match's: left alone
        });
        const Match written(f, board);
        EXPECT_TRUE(written.writeTo(s));
        ASSERT_TRUE(s.save());
        engine::Settings& again = engine::Settings::useFile(file);
        EXPECT_EQ(Match::readFacts(again, setUp()), f);
        EXPECT_EQ(again.getString("Langue"), "English");
        EXPECT_EQ(again.getInt("isOnline"), f.kind == MatchKind::Online ? 1 : 0);
    }
}

// What others store while the match is in play (the winner registering the
// vela at the end dialog, the host-room lobby naming the opponent, the
// scene's theme before playing again) is theirs: a match that changed none
// of those facts writes none of them back over the newer values. A fact the
// match did change is still written.
TEST_F(MatchFromSettings, FactsStoredByOthersAfterTheReadingAreNotWrittenBack) {
    engine::Settings& s = stored([](engine::Settings& st) {
        st.setString("nameJWhite", "Ana");
        st.setString("nameJBlack", "Noir");
        st.setString("miniName", "HOLYWOOD");
        st.setString("velaActive", "Nobody");
        st.setInt("playerMain", 1);
        st.setInt("NbManches", 3);
        st.setInt("isOnline", 1);
    });
    Match match = Match::fromSettings(s, setUp(), board);
    s.setString("velaActive", "Ana");
    s.setString("nameJBlack", "Bako");
    s.setString("miniName", "SIMPLEWOOD");
    s.setInt("NbManches", 5);
    EXPECT_FALSE(match.writeTo(s));
    EXPECT_EQ(s.getString("velaActive"), "Ana");
    EXPECT_EQ(s.getString("nameJBlack"), "Bako");
    EXPECT_EQ(s.getString("miniName"), "SIMPLEWOOD");
    EXPECT_EQ(s.getInt("NbManches"), 5);
    // Leaving online play is the match's own change: it is written, and only it.
    match.leaveOnline();
    EXPECT_TRUE(match.writeTo(s));
    EXPECT_EQ(s.getInt("isOnline"), 0);
    EXPECT_EQ(s.getString("velaActive"), "Ana");
    EXPECT_EQ(s.getString("nameJBlack"), "Bako");
}

// Online, the seat the room gave the peer is the remote one; leaving the game
// room ends the online match, and the seats are this device's again.
TEST_F(MatchFromSettings, OnlineTheRemoteSeatFollowsTheColourTheRoomGaveThePeer) {
    engine::Settings& s = stored([](engine::Settings& st) {
        st.setString("nameJWhite", "Host");
        st.setString("nameJBlack", "Guest");
        st.setInt("isOnline", 1);
    });
    Match match = Match::fromSettings(s, setUp(), board);
    for (const int remote : {Board::PAWN_IS_BLACK, Board::PAWN_IS_WHITE}) {
        board.nonHumanPlayer = remote;
        const Seat& peer = match.seat(remote);
        const Seat& here = match.seat(~remote & 3);
        EXPECT_EQ(peer.kind(), SeatKind::Remote);
        EXPECT_FALSE(peer.takesInput());
        EXPECT_FALSE(peer.playsHere());
        EXPECT_EQ(here.kind(), SeatKind::Person);
        EXPECT_TRUE(here.takesInput());
        EXPECT_TRUE(here.playsHere());
        EXPECT_EQ(peer.name(), remote == 1 ? "Host" : "Guest");
    }
    EXPECT_TRUE(match.playedOnline());
    match.leaveOnline();
    EXPECT_FALSE(match.online());
    EXPECT_TRUE(match.playedOnline()) << "the game it holds is still the peer's";
    EXPECT_EQ(match.kind(), MatchKind::TwoPeople);
    EXPECT_EQ(match.seat(board.nonHumanPlayer).kind(), SeatKind::Person);
}

// The scene's match is found while its holder is enabled, and no longer once
// it is disabled or gone; a holder without a maker logs and gives a match of
// two people on a board of its own, never the game's.
TEST(MatchOwnerTest, TheMatchFoundIsTheFirstEnabledHoldersAndNoneOnceTheyAreGone) {
    engine::Engine eng;
    engine::LogCapture log;
    Board first, second;
    MatchFacts online;
    online.kind = MatchKind::Online;
    EXPECT_EQ(findMatch(), nullptr);
    engine::GameObject& a = engine::GameObject::create("A");
    a.addComponent<MatchOwner>([&] { return Match(MatchFacts{}, first); });
    engine::GameObject& b = engine::GameObject::create("B");
    b.addComponent<MatchOwner>([&] { return Match(online, second); });
    ASSERT_NE(findMatch(), nullptr);
    EXPECT_EQ(&findMatch()->board(), &first);
    a.setActive(false);
    ASSERT_NE(findMatch(), nullptr);
    EXPECT_EQ(&findMatch()->board(), &second);
    EXPECT_TRUE(findMatch()->online());
    b.destroy();
    eng.runFrame(0.02);
    EXPECT_EQ(findMatch(), nullptr);

    engine::GameObject& c = engine::GameObject::create("C");
    MatchOwner& bare = c.addComponent<MatchOwner>();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no maker"));
    EXPECT_TRUE(bare.match().twoPeople());
    EXPECT_NE(&bare.match().board(), &Board4::getInstance());
    EXPECT_EQ(&matchBoard(bare), &bare.match().board());
    // A component under a holder plays on its match's board; one no match
    // holds, on the game's.
    engine::GameObject& d = engine::GameObject::create("D");
    d.addComponent<MatchOwner>([&] { return Match(MatchFacts{}, first); });
    EXPECT_EQ(&matchBoard(engine::GameObject::create("Under D", &d).addComponent<Plain>()), &first);
    EXPECT_EQ(&matchBoard(engine::GameObject::create("E").addComponent<Plain>()),
              &Board4::getInstance());
}

}  // namespace
