// The "Games" screen and the game viewer, headless on the real platform,
// driven through pointer events as a player would.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MenuFixture.h"
#include "board_view/Spot.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "rules/board/Board4.h"
#include "rules/record/GameFile.h"
#include "rules/record/GameStore.h"
#include "scenes/GameViewer.h"
#include "scenes/GamesScene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Black's second turn is a chain of three captures; white's second turn
// captures by withdrawal.
constexpr const char* kGame =
    "Quillon game 1\n"
    "White: \"Ravo\"\n"
    "Black: \"Glutton(AI)\"\n"
    "Theme: \"OLDPAPER\"\n"
    "Date: 2024-05-01T12:34:56Z\n"
    "First: white\n"
    "Vela: none\n"
    "Result: black gives up\n"
    "\n"
    "1. f3-e3W h4-g3A-f3W-f2A\n"
    "2. e3-f3W f4-e3A-d3A-d2A\n"
    "black gives up\n";

GameFile fixtureGame(const std::string& white = "Ravo", const std::string& date = "") {
    Parsed<GameFile> g = parseGameFile(kGame);
    EXPECT_TRUE(g) << g.error().text();
    GameFile f = g.value();
    f.whiteName = white;
    if (!date.empty()) f.date = date;
    return f;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The cells after every step, played by hand on a board of the rules: the
// move, then the capture the record names when the board waits for a choice,
// then the switch between turns.
std::vector<CellGrid> cellsByHand(const GameRecord& record) {
    Board b;
    b.map = Board::LINK_MAP;
    b.board = Board::INITIAL_POSITION;
    b.updateBoard();
    std::vector<CellGrid> out{b.board};
    for (std::size_t t = 0; t < record.turns.size(); ++t) {
        t == 0 ? b.switchPlayer(record.firstPlayer) : b.switchPlayer();
        for (const Step& s : record.turns[t].steps) {
            const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
            EXPECT_EQ(b.move(s.fromCol, s.fromRow, s.toCol, s.toRow), 0);
            if (b.isWaitingCapture) {
                const Vector2 p =
                    s.kind == CaptureKind::Approach
                        ? Board::computeInverseDirection(s.toCol, s.toRow, d)
                        : Board::computeInverseDirection(s.fromCol, s.fromRow, Board::opposite(d));
                EXPECT_EQ(b.chooseCapture(static_cast<int>(p.x), static_cast<int>(p.y)), 0);
            }
            out.push_back(b.board);
        }
    }
    return out;
}

// A label's text on one line inside its box, at a readable size.
testing::AssertionResult onOneLine(const Text& t) {
    const RectTransform* rt = t.gameObject().getComponent<RectTransform>();
    const float need = t.preferredSize(0).x;
    if (t.text().find('\n') == std::string::npos && rt && need <= rt->width() && t.fontSize >= 32)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << t.text() << "\" needs " << need << " of "
                                       << (rt ? rt->width() : 0) << " at " << t.fontSize;
}

class GamesFixture : public MenuFixture {
protected:
    GamesFixture() : data(fs::temp_directory_path() / ("games-" + std::to_string(::getpid()))) {
        fs::remove_all(data);
        StorageFolders::setDataDir(data);
        ViewerSelection::clear();
    }
    ~GamesFixture() override {
        ViewerSelection::clear();
        fs::remove_all(data);
    }
    GameStore store() { return GameStore(savedGamesFolder()); }
    std::string textOf(const std::string& path) { return get<Text>(path).text(); }
    GameViewer& viewer() {
        GameViewer* v = eng.world().findComponent<GameViewer>();
        if (!v) ADD_FAILURE() << "no viewer in " << scene();
        return *v;
    }
    // Opens the list, then the game of the first row.
    void openFirstGame() {
        open(kGamesScene);
        click("Screens/List/Games/Content/Game 1");
        ASSERT_TRUE(reach(kViewerScene));
    }
    int trails() {
        GameObject& t = at("Screens/Viewer/Stage/Board/Trails");
        int n = 0;
        for (GameObject* c : t.children()) n += c->destroyRequested() ? 0 : 1;
        return n;
    }

    const fs::path data;
};

TEST_F(GamesFixture, ListsTheSavedGamesNewestFirstAndSkipsDamagedFiles) {
    GameStore s = store();
    ASSERT_TRUE(s.save(fixtureGame("First", "2024-05-01T10:00:00Z")));
    ASSERT_TRUE(s.save(fixtureGame("Second", "2024-04-01T10:00:00Z")));  // an older clock
    // Damaged between two good ones: skipped, and the numbering goes on past it.
    std::ofstream(savedGamesFolder() / GameStore::fileName(3)) << "Quillon game 1\nWhite: \"x\n";
    ASSERT_TRUE(s.save(fixtureGame("Third", "2024-06-01T10:00:00Z")));

    open(kGamesScene);
    EXPECT_FALSE(at("Screens/List/Empty").activeSelf());
    const char* order[] = {"Third", "Second", "First"};
    for (int i = 0; i < 3; ++i) {
        const std::string row = "Screens/List/Games/Content/Game " + std::to_string(i + 1);
        EXPECT_EQ(textOf(row + "/Players"), std::string(order[i]) + "  \u2013  Glutton(AI)");
        EXPECT_EQ(textOf(row + "/Result"), "Glutton(AI) abandonne");
        EXPECT_EQ(textOf(row + "/Theme"), "Vieux papier");
    }
    EXPECT_EQ(find("Screens/List/Games/Content/Game 4"), nullptr);

    // Picking the second row opens the viewer on that game.
    click("Screens/List/Games/Content/Game 2");
    ASSERT_TRUE(reach(kViewerScene));
    EXPECT_EQ(viewer().game().whiteName, "Second");
    EXPECT_EQ(textOf("Screens/Viewer/Stage/Game/White name"), "Second");
    // Back returns to the list, and Back there to the menu.
    click("Screens/Viewer/Stage/Back");
    ASSERT_TRUE(reach(kGamesScene));
    escape();
    EXPECT_TRUE(reach("Menu"));
}

TEST_F(GamesFixture, NamesOfAnyLengthOrWithLineBreaksKeepTheRowsOnOneLineInEachLanguage) {
    struct Names {
        std::string white, black;
    };
    const Names names[] = {
        {std::string(24, 'W'), std::string(24, 'M')},  // as long as a name field takes
        {"Rakotondrazafindrabe Andry", "Andrianampoinimerina Ravo"},
        {"Ravo", std::string(300, 'x')},  // from a file given to import
        {"two\nlines", "tab\there\u2028"},
    };
    for (const Names& n : names) {
        GameFile g = fixtureGame(n.white);
        g.blackName = n.black;
        ASSERT_TRUE(store().save(g));
    }
    const std::string rows = "Screens/List/Games/Content/Game ";
    for (const char* language : {"Français", "English", "Malagasy"}) {
        Settings::instance().setString("Langue", language);
        open(kGamesScene);
        frames(3);
        for (int i = 1; i <= 4; ++i)
            for (const char* label : {"Players", "Result", "Date", "Theme"})
                EXPECT_TRUE(onOneLine(get<Text>(rows + std::to_string(i) + "/" + label)))
                    << language << ", row " << i << ", " << label;
        // Newest first: the names with breaks are on the first row, as spaces.
        EXPECT_EQ(textOf(rows + "1/Players"), "two lines  \u2013  tab here ");
        // A short name stays whole beside a cut one.
        const std::string third = textOf(rows + "2/Players");
        EXPECT_EQ(third.rfind("Ravo  \u2013  xxx", 0), 0u) << third;
        EXPECT_EQ(third.substr(third.size() - 3), "\u2026") << third;

        click(rows + "4");
        ASSERT_TRUE(reach(kViewerScene));
        frames(3);
        for (const char* label : {"White name", "Black name", "Result", "Facts"})
            EXPECT_TRUE(onOneLine(get<Text>(std::string("Screens/Viewer/Stage/Game/") + label)))
                << language << ", " << label;
    }
}

TEST_F(GamesFixture, TheViewersControlsHoldTheirLabelsOnOneLineWithRoomInEachLanguage) {
    ASSERT_TRUE(store().save(fixtureGame()));
    const std::string stage = "Screens/Viewer/Stage/";
    for (const char* language : {"Français", "English", "Malagasy"}) {
        Settings::instance().setString("Langue", language);
        openFirstGame();
        frames(3);
        // The controls shown, paused and then playing (the pause button
        // takes the play button's place).
        const auto check = [&](const char* when) {
            int seen = 0;
            for (const char* row : {"Controls", "Pace"})
                for (Selectable* c : at(stage + row).getComponentsInChildren<Selectable>()) {
                    const std::string name = c->gameObject().name();
                    const RectTransform* rt = c->gameObject().getComponent<RectTransform>();
                    ASSERT_NE(rt, nullptr);
                    EXPECT_GE(rt->width(), 96) << name;
                    EXPECT_GE(rt->height(), 96) << name;
                    for (Text* t : c->gameObject().getComponentsInChildren<Text>()) {
                        ++seen;
                        EXPECT_TRUE(onOneLine(*t)) << language << ", " << when << ", " << name;
                        // Some room on each side, not the label touching the edges.
                        EXPECT_LE(t->preferredSize(0).x + 2 * 16, rt->width())
                            << language << ", " << when << ", " << name << ": " << t->text();
                    }
                }
            EXPECT_GE(seen, 8) << language << ", " << when;  // a label on every one
        };
        check("paused");
        click(stage + "Controls/Play");
        frames(3);
        check("playing");
        EXPECT_TRUE(onOneLine(get<Text>(stage + "Pace/Pace plate/Label"))) << language;
        click(stage + "Back");
        ASSERT_TRUE(reach(kGamesScene));
    }
}

TEST_F(GamesFixture, WithoutSavedGamesTheListSaysSoInEachLanguage) {
    for (const char* language : {"Français", "English", "Malagasy"}) {
        Settings::instance().setString("Langue", language);
        open(kGamesScene);
        EXPECT_TRUE(at("Screens/List/Empty").activeSelf()) << language;
        EXPECT_FALSE(at("Screens/List/Games").activeSelf()) << language;
        EXPECT_EQ(textOf("Screens/List/Empty"), TextLocalization::Get("GAMES_EMPTY"));
        EXPECT_NE(textOf("Screens/List/Empty"), "GAMES_EMPTY") << language;
    }
}

TEST_F(GamesFixture, TheMenuOpensTheGamesScreen) {
    open("Menu");
    ASSERT_TRUE(get<Button>("Screens/Home/Games").interactable);
    click("Screens/Home/Games");
    EXPECT_TRUE(reach(kGamesScene));
}

TEST_F(GamesFixture, EveryStepShowsThePositionOfTheRulesAndTheSavedFileStaysAsItWas) {
    const auto saved = store().save(fixtureGame());
    ASSERT_TRUE(saved);
    const std::string before = slurp(*saved);
    openFirstGame();
    GameViewer& v = viewer();
    const std::vector<CellGrid> expected = cellsByHand(v.game().game);
    ASSERT_EQ(v.steps(), 8u);
    ASSERT_EQ(expected.size(), 9u);
    const auto shows = [&](std::size_t position) {
        const Board4& b = Board4::getInstance();
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c)
                if (b.getPawnAt(c, r) != expected[position][r][c]) return false;
        return v.position() == position;
    };
    EXPECT_TRUE(shows(0));
    EXPECT_EQ(trails(), 0);

    const std::string controls = "Screens/Viewer/Stage/Controls/";
    for (std::size_t i = 1; i <= 8; ++i) {
        click(controls + "Step forward");
        EXPECT_TRUE(shows(i)) << "forward to " << i;
    }
    click(controls + "Step forward");  // past the end: stays
    EXPECT_TRUE(shows(8));
    for (std::size_t i = 8; i-- > 0;) {
        click(controls + "Step back");
        EXPECT_TRUE(shows(i)) << "back to " << i;
    }
    click(controls + "Step back");
    EXPECT_TRUE(shows(0));
    click(controls + "End");
    EXPECT_TRUE(shows(8));
    click(controls + "Start");
    EXPECT_TRUE(shows(0));

    // A step of a chain keeps the trails of the turn's earlier steps; the
    // next turn starts without them, and the opening has none.
    v.goTo(3);  // black's chain, second step
    frames(2);
    const int chainOfTwo = trails();
    v.goTo(4);
    frames(2);
    EXPECT_GT(trails(), chainOfTwo);
    v.goTo(5);  // white's second turn, one step
    frames(2);
    EXPECT_GT(trails(), 0);
    EXPECT_LT(trails(), chainOfTwo);
    v.goTo(0);
    frames(2);
    EXPECT_EQ(trails(), 0);

    // The move list picks out the current turn.
    v.goTo(4);
    frames(1);
    EXPECT_TRUE(at("Screens/Viewer/Stage/Game/Moves/Content/Turn 2/Mark").activeSelf());
    EXPECT_FALSE(at("Screens/Viewer/Stage/Game/Moves/Content/Turn 1/Mark").activeSelf());

    click("Screens/Viewer/Stage/Back");
    ASSERT_TRUE(reach(kGamesScene));
    EXPECT_EQ(slurp(*saved), before);
    EXPECT_EQ(store().list().size(), 1u);
}

TEST_F(GamesFixture, PlayAdvancesAtTheChosenPaceOfGameTimeAndStopsAtTheEnd) {
    ASSERT_TRUE(store().save(fixtureGame()));
    openFirstGame();
    GameViewer& v = viewer();
    click("Screens/Viewer/Stage/Pace/Half second");
    EXPECT_EQ(v.pace(), 0.5f);
    click("Screens/Viewer/Stage/Controls/Play");
    ASSERT_TRUE(v.playing());
    EXPECT_TRUE(at("Screens/Viewer/Stage/Controls/Pause").activeSelf());
    EXPECT_FALSE(at("Screens/Viewer/Stage/Controls/Play").activeSelf());
    const std::size_t from = v.position();
    frames(1, 0.25);
    EXPECT_EQ(v.position(), from) << "half the pace: no step yet";
    frames(1, 0.25);
    EXPECT_EQ(v.position(), from + 1);
    // Frozen game time holds the play.
    frames(10, 0.0);
    EXPECT_EQ(v.position(), from + 1);
    // A two-second pace: three quarters of it do nothing.
    click("Screens/Viewer/Stage/Pace/Two seconds");
    EXPECT_EQ(v.pace(), 2.0f);
    const std::size_t now = v.position();
    frames(6, 0.25);
    EXPECT_EQ(v.position(), now);
    frames(2, 0.25);
    EXPECT_EQ(v.position(), now + 1);

    frames(40, 0.5);
    EXPECT_EQ(v.position(), v.steps());
    EXPECT_FALSE(v.playing());
    EXPECT_TRUE(at("Screens/Viewer/Stage/Controls/Play").activeSelf());
    // Play at the end starts again from the opening.
    click("Screens/Viewer/Stage/Controls/Play");
    EXPECT_EQ(v.position(), 0u);
    EXPECT_TRUE(v.playing());
    // A step by hand pauses the play.
    click("Screens/Viewer/Stage/Controls/Step forward");
    EXPECT_FALSE(v.playing());
    EXPECT_EQ(v.position(), 1u);
}

TEST_F(GamesFixture, TheViewerTakesNoTouchOnTheBoardAndGivesTheBoardBack) {
    ASSERT_TRUE(store().save(fixtureGame()));
    Board4& board = Board4::getInstance();
    board.reset();
    board.nonHumanPlayer = 0;  // both sides would be people's
    const BoardState before = board.state();
    openFirstGame();
    // A position with pawns the player to move could take on.
    GameViewer& v = viewer();
    std::vector<std::pair<int, int>> active;
    for (std::size_t p = 1; p <= v.steps() && active.empty(); ++p) {
        v.goTo(p);
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c)
                if (board.getPawnAt(c, r) & Board::PAWN_IS_ACTIVE) active.emplace_back(c, r);
    }
    ASSERT_FALSE(active.empty());
    frames(2);
    const BoardState shown = board.state();
    // Each such pawn dragged every way: nothing moves.
    for (const auto& [c, r] : active)
        for (const Spot::Direction& d : Spot::kDirections) {
            const Vec2 p = centre(at("Screens/Viewer/Stage/Board/Spot " + std::to_string(c) + " " +
                                     std::to_string(r)));
            const Vec2 to{p.x + 90 * static_cast<float>(d.dCol),
                          p.y - 90 * static_cast<float>(d.dRow)};
            platform->router().pointerDown(0, p);
            frames(1);
            platform->router().pointerMove(0, to);
            frames(1);
            platform->router().pointerUp(0, to);
            frames(1);
        }
    EXPECT_EQ(board.state(), shown);
    open("Menu");
    EXPECT_EQ(Board4::getInstance().state(), before);
}

TEST_F(GamesFixture, AGameChosenForTheViewerOpensAtItsStepAndNoneShowsTheBoardAtRest) {
    ViewerSelection::set({"x.txt", fixtureGame(), 5});
    open(kViewerScene);
    EXPECT_EQ(viewer().position(), 5u);
    EXPECT_TRUE(get<Button>("Screens/Viewer/Stage/Controls/Step back").interactable);

    ViewerSelection::clear();
    open(kViewerScene);
    EXPECT_EQ(viewer().steps(), 0u);
    EXPECT_FALSE(get<Button>("Screens/Viewer/Stage/Controls/Play").interactable);
    EXPECT_TRUE(at("Screens/Viewer/Stage/Game/Nothing").activeSelf());
}

}  // namespace
