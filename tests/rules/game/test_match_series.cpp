/*
 * Checks how stored settings and a statistics record drive a match series: who is vela master, how
 * many games it has, the victory counts read from the record, and when the vela restriction ends.
 * A test stores its settings, adds a component to a scene object and runs a frame, in which the
 * component initialises; game.reset() then makes a MatchSetter do the same again. Results are read
 * from the shared board, the setter's counters, the log and the keys the fake logger was asked
 * for. Values that an initialisation should replace are first set to something recognisable, so
 * that a skipped step shows.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "rules/ClearVela.h"
#include "rules/GameController.h"
#include "rules/MatchLogger.h"
#include "rules/MatchSetter.h"
#include "rules/VelaRegistration.h"
#include "rules/VelaSetter.h"
#include "rules/match/Match.h"
#include "tests/rules/game/GameFixture.h"

namespace {

// A statistics component that holds a record, so the series parse can be seen.
class RecordLogger : public MatchLogger {
public:
    // Holds a string from the start, because a disengaged optional means something else:
    // MatchSetter then stops its initialisation and waits for the next call.
    std::optional<std::string> record = std::string();
    std::vector<std::string> asked, killed;
    // Gives the same record whatever the key, so a wrong key shows up only in `asked`.
    std::optional<std::string> getRecord(const std::string& key) override {
        asked.push_back(key);
        return record;
    }
    // Notes the key and leaves `record` as it is; a later reset is handed the same text, closes
    // included.
    void killRecord(const std::string& key) override { killed.push_back(key); }
};

class SeriesTest : public GameFixture {
protected:
    engine::GameObject& scene = engine::GameObject::create("Series");
    // Declared after `scene`, which its initialiser uses: members are initialised in declaration
    // order.
    RecordLogger& logger = scene.addComponent<RecordLogger>();

    // Adds a new setter at each call. The logger is attached before the caller's next frame(),
    // since that frame already asks it for the record.
    MatchSetter& matchSetter() {
        MatchSetter& s = scene.addComponent<MatchSetter>();
        s.logger = &logger;
        return s;
    }
    // A null name leaves its key unstored, which a case needs to tell a name never stored from a
    // stored one.
    void names(const char* white, const char* black) {
        if (white) settings().setString("nameJWhite", white);
        if (black) settings().setString("nameJBlack", black);
    }
};

// --- Vela registration ------------------------------------------------------------

struct RegistrationCase {
    const char* name;
    const char* registration;  // nullptr: never stored
    const char* white;
    const char* black;
    int playerMain;
    // 0 is nobody, 1 white and 2 black, here and in byWord.
    uint32_t bySeries;  // MatchSetter's vela master
    uint32_t byWord;    // VelaSetter's
};

// GoogleTest finds this through the parameter's namespace and prints the case by name in a
// failure.
void PrintTo(const RegistrationCase& c, std::ostream* os) {
    *os << c.name;
}

class Registrations : public SeriesTest, public ::testing::WithParamInterface<RegistrationCase> {
protected:
    void SetUp() override {
        const RegistrationCase& c = GetParam();
        if (c.registration) settings().setString("velaActive", c.registration);
        names(c.white, c.black);
        settings().setInt("playerMain", c.playerMain);
    }
};

TEST_P(Registrations, SeriesAppliesTheNamedPlayerAtEveryReset) {
    matchSetter();
    frame();
    // 3 is expected by no case, so a reset that leaves the master alone fails even where 0 is
    // expected.
    game.velaMasterPlayer = 3;  // whatever the last game left
    game.reset();
    EXPECT_EQ(game.velaMasterPlayer, GetParam().bySeries);
}

TEST_P(Registrations, VelaSetterAppliesOnlyTheWordForTheMainPlayer) {
    game.velaMasterPlayer = 3;
    engine::GameObject::create("Vela").addComponent<VelaSetter>();
    frame();
    EXPECT_EQ(game.velaMasterPlayer, GetParam().byWord);
}

// No row gives a master through both components: a player's name is the series' affair, the word
// "Vela" is VelaSetter's. With "Ana" registered and both seats called Ana the series answers 2, so
// black's name wins over white's. The word ignores case, unlike names, and gives 0 unless
// playerMain is 1 or 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Registrations,
    ::testing::Values(
        RegistrationCase{"WhiteName", "Ana", "Ana", "Bo", 1, 1, 0},
        RegistrationCase{"BlackName", "Bo", "Ana", "Bo", 1, 2, 0},
        RegistrationCase{"SameNamesBlackFirst", "Ana", "Ana", "Ana", 1, 2, 0},
        RegistrationCase{"NameIsCaseExact", "ana", "Ana", "Bo", 1, 0, 0},
        RegistrationCase{"NameIsSpaceExact", "Ana ", "Ana", "Bo", 1, 0, 0},
        RegistrationCase{"WordInCapitalsMainBlack", "VELA", "Ana", "Bo", 2, 0, 2},
        RegistrationCase{"WordLowerMainWhite", "vela", "Ana", "Bo", 1, 0, 1},
        RegistrationCase{"WordWithMainUnset", "Vela", "Ana", "Bo", 0, 0, 0},
        RegistrationCase{"WordWithMainOutOfRange", "Vela", "Ana", "Bo", 3, 0, 0},
        RegistrationCase{"RiatraWhateverTheNames", "Riatra", "Riatra", "Riatra", 2, 0, 0},
        RegistrationCase{"NeverRegisteredNoNames", nullptr, nullptr, nullptr, 2, 0, 0},
        RegistrationCase{"EmptyRegistrationEmptyBlackName", "", "Ana", "", 2, 0, 0},
        RegistrationCase{"SomeoneElse", "Cy", "Ana", "Bo", 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeriesTest, ClearVelaForgetsTheRegistrationOnEveryEnable) {
    settings().setString("velaActive", "Ana");
    engine::GameObject& o = engine::GameObject::create("Clear");
    ClearVela& clear = o.addComponent<ClearVela>();
    // Drops whatever was set without being saved, so the check below reads what reached the file.
    settings().reload();
    EXPECT_EQ(settings().getString("velaActive"), "Riatra");  // saved, not only set

    // Stored anew so that the second enable has something to clear; otherwise the last check would
    // pass on the first one's work.
    settings().setString("velaActive", "Bo");
    clear.setEnabled(false);
    EXPECT_EQ(settings().getString("velaActive"), "Bo");
    clear.setEnabled(true);
    EXPECT_EQ(settings().getString("velaActive"), "Riatra");
}

// The series, its pair and the vela are the match's: what is stored after the
// match was made belongs to the next one. A registration made during the
// match (the end dialog's) is stored and reaches the match too.
TEST_F(SeriesTest, TheSeriesAndTheVelaAreTheMatchsNotWhatWasStoredSince) {
    names("Ana", "Bo");
    settings().setString("velaActive", "Vela");
    settings().setInt("playerMain", 2);
    settings().setInt("NbManches", 3);
    // Must stand between the two groups of settings: the match takes its facts here, and each
    // value stored afterwards differs from its earlier one, so a component that read the settings
    // instead would be noticed.
    makeMatch();
    names("Other", "Else");
    settings().setString("velaActive", "Riatra");
    settings().setInt("playerMain", 1);
    settings().setInt("NbManches", 1);

    game.velaMasterPlayer = 0;
    engine::GameObject& word = engine::GameObject::create("Vela");
    word.addComponent<VelaSetter>();
    frame();
    EXPECT_EQ(game.velaMasterPlayer, 2u) << "\"Vela\" names the match's main player, black";
    word.destroy();

    ASSERT_TRUE(VelaRegistration::store("Bo"));
    ASSERT_NE(findMatch(), nullptr);
    EXPECT_EQ(findMatch()->facts().vela, "Bo");
    EXPECT_EQ(VelaRegistration::current(), "Bo");
    settings().reload();
    EXPECT_EQ(settings().getString("velaActive"), "Bo") << "saved";

    // Cleared again, so that the 2 expected below comes from the series and not from VelaSetter's
    // earlier answer.
    game.velaMasterPlayer = 0;
    MatchSetter& series = matchSetter();
    frame();
    EXPECT_EQ(series.matchInSet, 3);
    ASSERT_FALSE(logger.asked.empty());
    EXPECT_EQ(logger.asked.back(), "Ana-Bo");
    EXPECT_EQ(logger.scoreStringKey, "Ana-Bo");
    EXPECT_EQ(game.velaMasterPlayer, 2u) << "Bo plays black in this match";
}

// --- Series record ----------------------------------------------------------------

struct RecordCase {
    // Lower-case b, w and d each count one result. A capital B or W closes the series: both
    // victory counts return to zero and the record is killed once, while draws go on adding up.
    // Other characters are skipped.
    const char* record;
    int black, white, draws;
    int closes;  // killRecord calls
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << '"' << c.record << '"';
}

class Records : public SeriesTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(Records, CountsSinceTheLastCloseAndDrawsOverall) {
    const RecordCase& c = GetParam();
    names("Ana", "Bo");
    settings().setString("velaActive", "Bo");
    logger.record = c.record;
    MatchSetter& s = matchSetter();
    // Starting from 9 shows that the parse replaces the old counts instead of adding to them.
    s.blackVictoryCount = s.whiteVictoryCount = s.drawCount = 9;
    frame();

    EXPECT_EQ(s.blackVictoryCount, c.black);
    EXPECT_EQ(s.whiteVictoryCount, c.white);
    EXPECT_EQ(s.drawCount, c.draws);
    // Compares number and key at once: two closes expect "Ana-Bo" twice, none expects an empty
    // list.
    EXPECT_EQ(logger.killed, std::vector<std::string>(c.closes, "Ana-Bo"));
    EXPECT_EQ(game.velaMasterPlayer, 2u);  // a close does not outlive the registration
    // A pair's first game has an empty record: said, and no error.
    EXPECT_EQ(log.contains(engine::LogLevel::Info, "no record found for \"Ana-Bo\""),
              c.record[0] == '\0');
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "record"));
}

// In "dWdb" the first d makes one draw, W closes, the next d makes two draws and b one black
// victory: 1, 0, 2 with one close. In "bBWw" both capitals close, and the w after them leaves
// white at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    ::testing::Values(RecordCase{"", 0, 0, 0, 0}, RecordCase{"bbwB", 0, 0, 0, 1},
                      RecordCase{"bBw", 0, 1, 0, 1}, RecordCase{"wwdbd", 1, 2, 2, 0},
                      RecordCase{"dWdb", 1, 0, 2, 1}, RecordCase{"bBWw", 0, 1, 0, 2},
                      RecordCase{"b-x w?", 1, 1, 0, 0}));

TEST_F(SeriesTest, ThePairIsWhiteDashBlackAndTheStoredLogHasNoRecord) {
    names("Ana", "Bo");
    // Added directly and not through matchSetter(), which would attach the fixture's logger.
    MatchSetter& s = scene.addComponent<MatchSetter>();
    MatchLogger& plain = engine::GameObject::create("Stats").addComponent<MatchLogger>();
    s.logger = &plain;
    // This record sits in a logger the setter does not use yet; white's count has to stay 0 until
    // the loggers are swapped below.
    logger.record = "w";
    frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "no record found"));
    EXPECT_EQ(s.whiteVictoryCount, 0);
    // Once per pair: every reset of a new game asks again and is not logged again.
    log.clear();
    game.reset();
    EXPECT_FALSE(log.contains("no record found"));

    // The swap takes effect at the next reset, because the logger is consulted again each time.
    s.logger = &logger;
    game.reset();
    EXPECT_EQ(logger.asked.back(), "Ana-Bo");
    EXPECT_EQ(s.whiteVictoryCount, 1);
}

TEST_F(SeriesTest, WithoutARecordTheInitialisationStopsBeforeTheVelaMaster) {
    names("Ana", "Bo");
    settings().setString("velaActive", "Ana");
    settings().setInt("NbManches", 4);
    // Disengages the optional. The number of games is still taken over, but the counts and the
    // master keep their earlier values: 7 stays 7, and the master stays 2 although Ana would make
    // it 1.
    logger.record.reset();
    MatchSetter& s = matchSetter();
    s.whiteVictoryCount = 7;
    game.velaMasterPlayer = 2;
    frame();
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Warning, "scoreStringValue is null waiting next call"));
    EXPECT_EQ(s.matchInSet, 4);
    EXPECT_EQ(s.whiteVictoryCount, 7);
    EXPECT_EQ(game.velaMasterPlayer, 2u);

    s.logger = nullptr;  // no statistics in the scene: the same, and said
    game.reset();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no MatchLogger set"));
    EXPECT_EQ(game.velaMasterPlayer, 2u);
}

TEST_F(SeriesTest, GamesOfASeriesDefaultToOne) {
    MatchSetter& s = matchSetter();
    frame();
    EXPECT_EQ(s.matchInSet, 1);
    // No match is made in this test, so a value stored between games is picked up at the next
    // reset.
    settings().setInt("NbManches", 3);
    game.reset();
    EXPECT_EQ(s.matchInSet, 3);
}

TEST_F(SeriesTest, ADisabledSeriesNoLongerFollowsTheBoard) {
    names("Ana", "Bo");
    settings().setString("velaActive", "Ana");
    MatchSetter& s = matchSetter();
    frame();
    s.setEnabled(false);
    // Cleared so that a reset still followed by the disabled setter would bring back 1.
    game.velaMasterPlayer = 0;
    game.reset();
    EXPECT_EQ(game.velaMasterPlayer, 0u);
    s.setEnabled(true);
    game.reset();
    EXPECT_EQ(game.velaMasterPlayer, 1u);
}

// --- Vela lifted at five pawns --------------------------------------------------------

// White is vela master. Black's (0, 0) east takes the lone white pawn at (2, 0);
// then white's (4, 2) can take (4, 0) going north and (6, 1) going east, a
// chain the vela rule forbids. `seventh` adds a white pawn far from the play.
std::array<const char*, 5> liftPosition(bool seventh) {
    return {"b.w.b....",  //
            "......b..",  //
            "....w....",  //
            ".........",  //
            seventh ? "wwww.w..." : "wwww....."};
}

struct LiftCase {
    const char* name;
    bool seventh;    // white starts with 7 pawns instead of 6
    bool byFrame;    // the controller's per-frame survey instead of the series'
    uint32_t vela;   // velaMasterPlayer after black's capture (and a frame if byFrame)
    // 0 when the step is accepted, MOVE_ON_DIRTY_POSITION when the vela restriction refuses it.
    int secondStep;  // result of white's second capture of the chain
};

void PrintTo(const LiftCase& c, std::ostream* os) {
    *os << c.name;
}

class Lift : public SeriesTest, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(Lift, TheCaptureThatLeavesFivePawnsEndsTheRestriction) {
    const LiftCase& c = GetParam();
    if (c.byFrame)
        engine::GameObject::create("Controller").addComponent<GameController>();
    else
        matchSetter();
    frame();
    startTurn(liftPosition(c.seventh), 2);
    // Set after the frame, since the series' own initialisation finds no registration there and
    // would put the master back to 0.
    game.velaMasterPlayer = Board::PAWN_IS_WHITE;
    ASSERT_EQ(game.countPawn(1), c.seventh ? 7 : 6);

    // Black steps towards the pawn at (2, 0) and takes it, bringing white from 6 to 5 or from 7 to
    // 6. The series reacts within the move itself, the controller not before the next frame.
    ASSERT_EQ(game.move(0, 0, 1, 0), 0);
    ASSERT_EQ(game.countPawn(1), c.seventh ? 6 : 5);
    if (c.byFrame) {
        EXPECT_EQ(game.velaMasterPlayer, 1u);  // nothing but the frame looks
        frame();
    }
    EXPECT_EQ(game.velaMasterPlayer, c.vela);

    game.switchPlayer();
    // The first capture is allowed with or without the restriction; the step east after it is what
    // tells the two apart.
    ASSERT_EQ(game.move(4, 2, 4, 1), 0);
    EXPECT_EQ(game.move(4, 1, 5, 1), c.secondStep);
}

// Both surveys are held to the same threshold: six pawns left keep the master, five lift it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lift,
    ::testing::Values(LiftCase{"SixPawnsKeepIt", true, false, 1, Board::MOVE_ON_DIRTY_POSITION},
                      LiftCase{"FivePawnsLiftIt", false, false, 0, 0},
                      LiftCase{"SixPawnsKeepItEachFrame", true, true, 1,
                               Board::MOVE_ON_DIRTY_POSITION},
                      LiftCase{"FivePawnsLiftItWithinTheFrame", false, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
