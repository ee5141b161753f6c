// The game scene's record: finished games in the store, the move lists, the
// game in progress saved after every turn and resumed.
#include <cctype>
#include <fstream>
#include <sstream>

#include "GameSceneFixture.h"
#include "ai/IAReferee.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Widgets.h"
#include "rules/TakeBack.h"
#include "rules/record/GameInProgress.h"
#include "rules/record/GameRecorder.h"
#include "rules/record/GameStore.h"
#include "scenes/GameRecording.h"
#include "scenes/MoveList.h"
#include "scenes/TakeBackControls.h"

namespace fs = std::filesystem;

namespace {

struct Rect {
    float x0, y0, x1, y1;
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Rect rectOf(const engine::GameObject& o) {
    engine::Vec2 k[4];
    o.getComponent<engine::RectTransform>()->worldCorners(k);
    Rect r{k[0].x, k[0].y, k[0].x, k[0].y};
    for (const engine::Vec2& p : k) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class GameRecord_ : public GameSceneFixture {
protected:
    std::vector<GameStore::Entry> stored() const {
        return GameStore(GameRecording::gamesFolder()).list();
    }
    // Plays `turns` whole turns of the two people by their drags.
    void playTurns(int turns) {
        for (int t = 0; t < turns; ++t) {
            const int me = board().currentPlayer;
            ASSERT_TRUE(runUntil(
                [&] {
                    if (board().currentPlayer != me) return true;
                    EXPECT_TRUE(personActs());
                    return board().currentPlayer != me;
                },
                200));
        }
    }
    std::string cells() const {
        std::string out;
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c)
                out += std::to_string(Board4::getInstance().getPawnAt(c, r) & Board::MASK_PAWN);
        return out;
    }
};

// Each way a game ends reaches the saved file, with the names stored when the
// game started and the theme.
TEST_F(GameRecord_, EveryFinishedGameIsStoredWithHowItEnded) {
    struct Case {
        const char* how;
        const char* result;
    };
    for (const Case& c : {Case{"give-up", "black gives up"}, Case{"draw", "draw agreed"},
                          Case{"timeout", "black times out"}, Case{"board", "wins"}}) {
        SCOPED_TRACE(c.how);
        fs::remove_all(dataDir);
        freshGameSettings();
        engine::Settings& s = engine::Settings::instance();
        s.setString(GameInit::kLanguageKey, "English");
        s.setString("nameJWhite", "Ravo \"the\" first");
        s.setString("nameJBlack", std::string(c.how) == "timeout" ? "Glutton(AI)" : "Noro");
        load("OLDPAPER");
        if (std::string(c.how) == "give-up") {
            playTurns(1);
            click(ctl->pauseButton[1]);
            click(ctl->giveUpButton);
            click(ctl->confirmGiveUp[1]);
        } else if (std::string(c.how) == "draw") {
            click(ctl->pauseButton[0]);
            click(ctl->drawButton);  // white's offer is white's agreement
            click(ctl->acceptDraw[1]);
        } else if (std::string(c.how) == "timeout") {
            ctl->computer[1]->getComponent<IAReferee>()->IAMaxTime = 0.05f;
            // The character thinks for a while; the referee's limit is shorter.
            ctl->computer[0]->setActive(false);
            playTurns(1);
        } else {
            int actions = 0;
            ASSERT_TRUE(runUntil(
                [&] {
                    if (endDialogShown()) return true;
                    if (board().currentPlayer != 0 && actions < 3000 && personActs()) ++actions;
                    return false;
                },
                20000));
        }
        s.setString("nameJWhite", "changed after the start");
        ASSERT_TRUE(runUntil([&] { return endDialogShown(); }, 300));
        frames(2);
        const std::vector<GameStore::Entry> games = stored();
        ASSERT_EQ(games.size(), 1u);
        const GameFile& g = games[0].game;
        EXPECT_EQ(g.whiteName, "Ravo \"the\" first");
        EXPECT_EQ(g.theme, "OLDPAPER");
        const std::string result = writeResult(g.game.result);
        EXPECT_NE(result.find(c.result), std::string::npos) << result;
        EXPECT_EQ(ctl->recorder->savedFile(), games[0].file);
        EXPECT_EQ(games[0].file.parent_path(), dataDir / "games");
        EXPECT_FALSE(fs::exists(GameRecording::inProgressFile()))
            << "a finished game is not resumed";
        eng.scenes().loadScene("void");
        frames(2);
    }
}

TEST(MoveListText, RoundsTurnsAndLongChains) {
    GameRecord r;
    r.firstPlayer = 1;
    ASSERT_EQ(MoveList::listText(r), "");
    // f3-e3W, then black's chain h4-g3A-f3W-f2A (docs' example), and a chain
    // of white's with five steps (as the list writes it; no board checks it).
    Parsed<GameRecord> parsed = parseMoveText("1. f3-e3W h4-g3A-f3W-f2A\n2. e3-f3W f4-e3A-d3A-d2A");
    ASSERT_TRUE(parsed) << parsed.error().text();
    GameRecord game = parsed.value();
    const auto A = CaptureKind::Approach, W = CaptureKind::Withdrawal;
    game.turns.push_back(
        {{{5, 2, 4, 2, A}, {4, 2, 3, 2, A}, {3, 2, 2, 2, W}, {2, 2, 2, 1, A}, {2, 1, 1, 1, W}}});
    const std::string nbsp = "\u00a0";
    const std::string in = nbsp + nbsp + nbsp + nbsp, on = in + nbsp + nbsp;
    EXPECT_EQ(MoveList::listText(game), "1. f3-e3W\n" + in + "h4-g3A-\n" + on + "f3W-\n" + on +
                                            "f2A\n2. e3-f3W\n" + in + "f4-e3A-\n" + on + "d3A-\n" +
                                            on + "d2A\n3. f3-e3A-\n" + on + "d3A-\n" + on +
                                            "c3W-\n" + on + "c4A-\n" + on + "b4W");

    // At any width a line holds what fits; a chain's further lines go on
    // deeper than any turn's first, after a '-' that ends the line before,
    // and read back as the turn.
    auto chars = [](std::string_view s) {
        float n = 0;
        for (char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    for (const float room : {8.0f, 12.0f, 16.0f, 24.0f, 60.0f}) {
        SCOPED_TRACE("room " + std::to_string(room));
        std::istringstream lines(MoveList::listText(game, chars, room));
        std::vector<std::string> turns;
        bool goesOn = false;
        for (std::string line; std::getline(lines, line);) {
            std::string body = line;
            std::size_t indent = 0;
            while (body.rfind(nbsp, 0) == 0) {
                body.erase(0, nbsp.size());
                ++indent;
            }
            EXPECT_NE(body.front(), '-') << line;
            if (goesOn) {
                EXPECT_EQ(indent, 6u) << line;
                turns.back() += body;
            } else {
                EXPECT_TRUE(indent == 4 || (indent == 0 && std::isdigit(body.front()))) << line;
                if (indent == 0) body.erase(0, body.find(' ') + 1);
                turns.push_back(body);
            }
            // A line holding more than its first step fits: each step joins
            // the line before when it fits.
            const bool more = !body.empty() && body.back() == '-';
            const std::string path = more ? body.substr(0, body.size() - 1) : body;
            const auto dashes = std::count(path.begin(), path.end(), '-');
            if ((goesOn ? dashes + 1 : dashes) > 1) {
                EXPECT_LE(chars(line), room) << line;
            }
            goesOn = more;
        }
        EXPECT_FALSE(goesOn);
        const std::vector<std::string> expected = {"f3-e3W", "h4-g3A-f3W-f2A", "e3-f3W",
                                                   "f4-e3A-d3A-d2A", "f3-e3A-d3A-c3W-c4A-b4W"};
        EXPECT_EQ(turns, expected);
    }
    EXPECT_EQ(MoveList::listText(game, chars, 60.0f),
              "1. f3-e3W\n" + in + "h4-g3A-f3W-f2A\n2. e3-f3W\n" + in +
                  "f4-e3A-d3A-d2A\n3. f3-e3A-d3A-c3W-c4A-b4W")
        << "nothing is broken where everything fits";

    // Laid out as the panel lays it out, wrapped at its width, the lines
    // keep their indentation.
    struct EveryCharTen : engine::TextMetrics {
        int width(std::string_view s, bool) const override {
            return 10 * static_cast<int>(std::count_if(s.begin(), s.end(),
                                                       [](char c) { return (c & 0xC0) != 0x80; }));
        }
        int height() const override { return 32; }
        int lineSkip() const override { return 36; }
    } metrics;
    engine::TextStyle style;
    style.wrapWidth = 220;
    const std::string text = MoveList::listText(game);
    const engine::TextLayout layout = engine::layoutText(text, style, metrics);
    ASSERT_EQ(layout.lines.size(),
              static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1))
        << "no line wraps again";
    EXPECT_EQ(layout.lines[0].width, 90) << "1. f3-e3W";
    EXPECT_EQ(layout.lines[1].width, 110) << "the indentation and h4-g3A-";
    EXPECT_EQ(layout.lines[2].width, 100) << "the deeper indentation and f3W-";
}

// The move list of each side opens and closes on its own, follows every step
// with its newest line in sight, and never lies over the board.
TEST_F(GameRecord_, EachSidesMoveListFollowsTheStepsOffTheBoard) {
    load();
    const Rect boardRect = rectOf(ctl->board->gameObject());
    for (int i = 0; i < 2; ++i) {
        MoveList& list = *ctl->moveList[i];
        EXPECT_FALSE(list.isOpen());
        click(list.toggle);
        ASSERT_TRUE(list.isOpen()) << i;
        if (i == 0) {
            EXPECT_FALSE(ctl->moveList[1]->isOpen()) << "black's list stays as it is";
        }
        for (const engine::GameObject* o : {list.panel.get(), &list.toggle->gameObject()}) {
            EXPECT_FALSE(rectOf(*o).overlaps(boardRect)) << o->name();
            for (int r = 0; r < Board::rowsCount; ++r)
                for (int c = 0; c < Board::colsCount; ++c)
                    EXPECT_FALSE(rectOf(*o).overlaps(rectOf(ctl->spots[r][c]->gameObject())))
                        << o->name() << " over point " << c << "," << r;
        }
        // Every other control is still reachable.
        for (const auto& b : {ctl->pauseButton[0], ctl->pauseButton[1]})
            EXPECT_FALSE(rectOf(*list.panel).overlaps(rectOf(b->gameObject()))) << i;
        EXPECT_FALSE(rectOf(*list.panel).overlaps(rectOf(*ctl->endTurn[0])));
        EXPECT_FALSE(rectOf(*list.panel).overlaps(rectOf(*ctl->endTurn[1])));
    }
    EXPECT_FLOAT_EQ(ctl->moveList[1]->panel->getComponent<engine::RectTransform>()->localRotation,
                    180.0f);

    MoveList& white = *ctl->moveList[0];
    std::size_t seen = 0;
    for (int k = 0; k < 40 && !endDialogShown(); ++k) {
        ASSERT_TRUE(personActs());
        const std::string expected = white.textFor(ctl->recorder->record());
        EXPECT_EQ(white.text->text(), expected);
        EXPECT_EQ(ctl->moveList[1]->text->text(), expected);
        seen = std::max(seen, ctl->recorder->record().turns.size());
        // The newest line is in sight.
        engine::ScrollRect& s = *white.scroll;
        EXPECT_FLOAT_EQ(s.scrollOffset(), s.scrollRange());
    }
    ASSERT_GT(seen, 6u);
    EXPECT_GT(white.scroll->scrollRange(), 0.0f) << "the list outgrew its panel";
    click(white.toggle);
    EXPECT_FALSE(white.isOpen());
    EXPECT_TRUE(ctl->moveList[1]->isOpen());
}

// After every turn of a local game the save holds the game so far; a game
// resumed from it stands cell by cell where it was, with the same player to
// move, names and record, and plays on into the same record.
TEST_F(GameRecord_, ALocalGameResumesWhereItStood) {
    for (const bool computer : {false, true}) {
        SCOPED_TRACE(computer ? "against the computer" : "two people");
        fs::remove_all(dataDir);
        freshGameSettings();
        engine::Settings& s = engine::Settings::instance();
        s.setString(GameInit::kLanguageKey, "English");
        s.setString("nameJWhite", "Ravo");
        s.setString("nameJBlack", computer ? "Glutton(AI)" : "Noro");
        s.setInt("NbManches", 3);
        load("SWEETCANDY");
        if (computer) {
            for (int t = 0; t < 6; ++t) {
                const int me = board().currentPlayer;
                ASSERT_TRUE(runUntil(
                    [&] {
                        if (board().currentPlayer == 1 && !board().isWaitingCapture &&
                            board().currentPlayer == me)
                            personActs();
                        return board().currentPlayer != me;
                    },
                    3000));
            }
            ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000));
        } else {
            playTurns(5);
        }
        ASSERT_FALSE(endDialogShown());
        const fs::path file = GameRecording::inProgressFile();
        ASSERT_TRUE(fs::exists(file));
        const std::string cellsBefore = cells();
        const int toMove = board().currentPlayer;
        const GameRecord before = ctl->recorder->record();
        const std::string saved = readAll(file);
        Parsed<GameInProgress> parsed = parseGameInProgress(saved);
        ASSERT_TRUE(parsed) << parsed.error().text() << "\n" << saved;
        EXPECT_EQ(parsed.value().game.game, before) << "the save is the game so far";
        EXPECT_EQ(parsed.value().computer, computer ? 2 : 0);

        // As after a crash: another start, with other settings meanwhile.
        eng.scenes().loadScene("void");
        frames(2);
        board().reset();
        s.setString("nameJWhite", "Somebody else");
        s.setInt("NbManches", 1);
        LoadedGame loaded = loadGameInProgress(file);
        ASSERT_TRUE(loaded.game);
        const std::string theme = GameRecording::prepareResume(*loaded.game);
        EXPECT_EQ(theme, "SWEETCANDY");
        load(theme);
        EXPECT_EQ(cells(), cellsBefore);
        EXPECT_EQ(board().currentPlayer, toMove);
        EXPECT_EQ(board().moveCount, 0);
        EXPECT_EQ(ctl->name[0]->text(), "Ravo");
        EXPECT_EQ(s.getInt("NbManches"), 3);
        EXPECT_EQ(board().nonHumanPlayer, computer ? 2 : 0);
        EXPECT_EQ(ctl->recorder->record(), before) << "the record continues the saved game";
        EXPECT_EQ(ctl->recorder->gameFile().date, parsed.value().game.date);
        EXPECT_TRUE(ctl->recorder->recording());

        // The game plays on: the next turn's save extends the same game.
        if (computer) {
            ASSERT_TRUE(runUntil(
                [&] {
                    if (board().currentPlayer == 1) personActs();
                    return board().currentPlayer == 2;
                },
                500));
            ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000))
                << "the character plays its turn after the resume";
        } else {
            playTurns(1);
        }
        Parsed<GameInProgress> after = parseGameInProgress(readAll(file));
        ASSERT_TRUE(after);
        EXPECT_GT(after.value().game.game.turns.size(), before.turns.size());
        EXPECT_TRUE(std::equal(before.turns.begin(), before.turns.end(),
                               after.value().game.game.turns.begin()));

        // Leaving through the menu gives the game up for good.
        click(ctl->pauseButton[0]);
        click(ctl->menuButton);
        frames(2);
        EXPECT_FALSE(fs::exists(file));
    }
}

// Two characters playing each other: the save says so.
TEST_F(GameRecord_, TwoComputerCharactersAreBothInTheSave) {
    engine::Settings& s = engine::Settings::instance();
    s.setString("nameJWhite", "Glutton(AI)");
    s.setString("nameJBlack", "Traveller(AI)");
    load();
    ASSERT_TRUE(runUntil([&] { return ctl->recorder->record().turns.size() >= 3; }, 5000));
    frames(2);
    Parsed<GameInProgress> saved = parseGameInProgress(readAll(GameRecording::inProgressFile()));
    ASSERT_TRUE(saved) << saved.error().text();
    EXPECT_EQ(saved.value().computer, 3);
}

// A turn pair taken back is gone from the save at once, not only once the
// next turn ends: a crash right after the take-back must not bring it back.
// The open move list follows the take-back too, and so does a resumed game.
TEST_F(GameRecord_, ATakeBackReachesTheSaveAndTheMoveList) {
    engine::Settings& s = engine::Settings::instance();
    s.setString("nameJWhite", "Ravo");
    s.setString("nameJBlack", "Glutton(AI)");
    load();
    // White's turns by the person, black's by the character, until white has
    // played `turns` turns.
    auto playWhite = [&](int turns) {
        for (int t = 0; t < turns; ++t) {
            ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000));
            ASSERT_TRUE(runUntil(
                [&] {
                    if (board().currentPlayer == 1) personActs();
                    return board().currentPlayer == 2;
                },
                500));
        }
        ASSERT_TRUE(runUntil([&] { return board().currentPlayer == 1; }, 3000));
    };
    playWhite(3);
    ASSERT_FALSE(endDialogShown());
    const fs::path file = GameRecording::inProgressFile();
    auto savedTurns = [&] {
        Parsed<GameInProgress> p = parseGameInProgress(readAll(file));
        EXPECT_TRUE(p) << p.error().text();
        return p ? p.value().game.game.turns : std::vector<Turn>{};
    };
    ASSERT_EQ(savedTurns().size(), 6u);
    MoveList& list = *ctl->moveList[0];
    click(list.toggle);
    ASSERT_TRUE(list.isOpen());

    auto takeBackByTouch = [&] {
        TakeBackControls* controls = eng.world().findComponent<TakeBackControls>();
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(controls->button[0]->interactable);
        click(controls->button[0]);
        frames(2);
    };
    takeBackByTouch();
    EXPECT_EQ(ctl->recorder->record().turns.size(), 4u);
    EXPECT_EQ(savedTurns(), ctl->recorder->record().turns);
    EXPECT_EQ(list.text->text(), list.textFor(ctl->recorder->record()));

    // Resumed, the game can be taken back further, and the save follows.
    eng.scenes().loadScene("void");
    frames(2);
    board().reset();
    LoadedGame loaded = loadGameInProgress(file);
    ASSERT_TRUE(loaded.game);
    load(GameRecording::prepareResume(*loaded.game));
    frames(2);
    ASSERT_EQ(board().currentPlayer, 1);
    const TakeBack* takeBack = eng.world().findComponent<TakeBack>();
    ASSERT_NE(takeBack, nullptr);
    std::string why;
    ASSERT_TRUE(takeBack->canTakeBackTurnPair(&why)) << why;
    takeBackByTouch();
    EXPECT_EQ(ctl->recorder->record().turns.size(), 2u);
    EXPECT_EQ(savedTurns(), ctl->recorder->record().turns);
}
