#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "ai/arena/ArenaGame.h"
#include "ai/arena/ArenaOpenings.h"
#include "ai/arena/ArenaStats.h"
#include "ai/master/MasterCheck.h"
#include "ai/master/MasterHash.h"
#include "ai/master/MasterSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"

namespace {

class ArenaGames : public ::testing::Test {
protected:
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quillon-arena-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".json");
    engine::LogCapture quiet;

    ArenaGames() {
        engine::Log::setConsoleEnabled(false);
        engine::Settings::useFile(file);
        engine::Random::global().seed(2024);
    }
    ~ArenaGames() override {
        engine::Log::setConsoleEnabled(true);
        std::filesystem::remove(file);
    }
};

// Whole games through the real components: every game ends by the referee or
// by a forfeit of a side without any move (or by the arena's draw bound),
// never by a forfeit or a time-out while the side to move had a move.
TEST_F(ArenaGames, EveryCharacterFinishesItsGamesWithoutGivingUpPlayableTurns) {
    const ArenaRules rules;
    for (std::size_t i = 0; i < AICharacters::kNames.size(); ++i) {
        const std::string white(AICharacters::kNames[i]);
        const std::string black(AICharacters::kNames[(i + 1) % AICharacters::kNames.size()]);
        for (int g = 0; g < 4; ++g) {
            const ArenaGameResult r = playArenaGame(white, black, rules);
            EXPECT_NE(r.end, ArenaGameResult::End::MovesInHand) << white << " vs " << black;
            EXPECT_GT(r.turns, 1);
            EXPECT_GT(r.captures, 0);
            if (r.end == ArenaGameResult::End::AllPawnsTaken) {
                EXPECT_TRUE(r.winner == 1 || r.winner == 2);
            }
        }
    }
}

// Master(AI) through the same components, at its three strengths and
// against itself: whole games, its turns accepted by the board (a refused
// step would be logged as an error), never a give-up with moves in hand.
TEST_F(ArenaGames, MasterFinishesItsGamesThroughTheRealComponents) {
    ArenaRules rules;
    rules.masterEndgames = false;  // the tests do not write the data folder
    rules.masterNodes = 3000;
    const std::pair<const char*, const char*> games[] = {
        {"Master(AI)/easy", "Glutton(AI)"},
        {"Mixed(AI)", "Master(AI)/medium"},
        {"Master(AI)/strong", "Master(AI)/easy"},
    };
    for (const auto& [white, black] : games) {
        quiet.clear();
        const ArenaGameResult r = playArenaGame(white, black, rules);
        EXPECT_NE(r.end, ArenaGameResult::End::MovesInHand) << white << " vs " << black;
        EXPECT_GT(r.turns, 1);
        EXPECT_FALSE(quiet.contains(engine::LogLevel::Error, "refused"))
            << white << " vs " << black;
        EXPECT_TRUE(quiet.contains(engine::LogLevel::Info, "Master(AI) plays"));
    }
}

TEST(ArenaCharacters, NamesAndMasterSpecs) {
    struct Case {
        const char* entry;
        bool known;
        const char* name;
        std::optional<MasterStrength> master;
        int pawnWeight;  // 0: the default weights
    };
    const Case cases[] = {
        {"Glutton(AI)", true, "Glutton(AI)", std::nullopt, 0},
        {"Master(AI)", true, "Master(AI)", MasterStrength::Strong, 0},
        {"Master(AI)/easy", true, "Master(AI)", MasterStrength::Easy, 0},
        {"Master(AI)/medium@90,1,2,3,4", true, "Master(AI)", MasterStrength::Medium, 90},
        {"Master(AI)/hard", false, "", std::nullopt, 0},
        {"Master(AI)@1,2,3", false, "", std::nullopt, 0},
        {"Master(AI)@1,2,3,4,5x", false, "", std::nullopt, 0},
        {"Glutton(AI)@1,2,3,4,5", false, "", std::nullopt, 0},
        {"Nobody(AI)", false, "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::optional<ArenaCharacter> ch = arenaCharacter(c.entry);
        ASSERT_EQ(ch.has_value(), c.known);
        if (!ch) continue;
        EXPECT_EQ(ch->name, c.name);
        EXPECT_EQ(ch->master, c.master);
        EXPECT_EQ(ch->weights.has_value(), c.pawnWeight != 0);
        if (ch->weights) {
            EXPECT_EQ(ch->weights->pawn, c.pawnWeight);
            EXPECT_EQ(ch->weights->centre, 4);
        }
    }
}

// The book kept with the sources reads, and its openings are distinct
// positions after two rounds, white to move.
TEST(OpeningBook, TheBookReadsAndHoldsDistinctPositions) {
    const Parsed<std::vector<ArenaOpening>> book = loadOpeningBook(defaultOpeningBook());
    ASSERT_TRUE(book) << book.error().text();
    std::set<uint64_t> positions;
    for (const ArenaOpening& o : book.value()) {
        EXPECT_EQ(o.record.turns.size(), 4u) << "line " << o.line;
        EXPECT_EQ(o.after.toMove, 1);
        EXPECT_GT(o.after.count(1), 0);
        EXPECT_GT(o.after.count(2), 0);
        positions.insert(MasterHash::of(o.after));
    }
    EXPECT_GE(positions.size(), 200u);
    EXPECT_EQ(positions.size(), book.value().size());
}

TEST(OpeningBook, RefusesWhatIsNotAnOpening) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"1. d2-e3A d3-d2A\n\n1. d2-e3A\n", 3, "expected an opening of whole rounds"},
        {"1. d2-e3A d3-d2A\nwhite wins\n", 1, "and a result"},
        {"\n\n1. d2-e3A d3-d2X\n", 3, ""},
        {"1. e4-e3A d3-d2A\n", 1, ""},  // black's pawn in white's turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed<std::vector<ArenaOpening>> book = parseOpeningBook(c.text);
        ASSERT_FALSE(book);
        EXPECT_EQ(book.error().line, c.line) << book.error().text();
        EXPECT_NE(book.error().message.find(c.message), std::string::npos) << book.error().text();
    }
    const Parsed<std::vector<ArenaOpening>> two =
        parseOpeningBook("1. d2-e3A d3-d2A\r\n\r\n\r\n1. d2-e3A f5-f4A\n");
    ASSERT_TRUE(two) << two.error().text();
    ASSERT_EQ(two.value().size(), 2u);
    EXPECT_EQ(two.value()[1].line, 4);
    EXPECT_FALSE(loadOpeningBook("/nonexistent/openings.txt"));
}

// The master's turns as the notation writes them read back as the same
// game: random games of its turns (chains, choices, moves without capture)
// written with notationTurn and replayed by the notation's parser.
TEST(OpeningBook, TheMastersTurnsReadBackInTheNotation) {
    std::mt19937 rng(5);
    for (int g = 0; g < 40; ++g) {
        MasterPosition p = MasterPosition::opening(1, 0);
        GameRecord record;
        record.firstPlayer = 1;
        for (int t = 0; t < 30 && MasterRules::hasMove(p); ++t) {
            std::vector<std::pair<MasterPosition, std::vector<MasterStep>>> turns;
            MasterRules::forEachTurn(
                p, [&](const MasterPosition& after, const MasterStep* s, int n) {
                    turns.emplace_back(after, std::vector<MasterStep>(s, s + n));
                });
            const auto& [after, steps] = turns[rng() % turns.size()];
            record.turns.push_back(notationTurn(p, steps));
            p = MasterSearch::afterSurvey(after);
        }
        Board last;
        const std::string text = writeMoveText(record);
        const Parsed<GameRecord> back =
            parseMoveText(text, MoveTextSetup{1, 0, 1},
                          [&](const Board& b, const Step&, std::size_t, std::size_t) { last = b; });
        ASSERT_TRUE(back) << back.error().text() << "\n" << text;
        EXPECT_EQ(back.value(), record);
        MasterPosition reached = masterPositionOf(last);
        EXPECT_EQ(reached.white, p.white) << text;
        EXPECT_EQ(reached.black, p.black) << text;
    }
}

// The Elo difference and its interval against values worked out by hand
// (score s = (W + D/2) / N, Elo = -400 log10(1/s - 1), the interval Wilson's
// on s with z = 1.96, each bound turned into Elo the same way).
TEST(ArenaStats, EloAndIntervalOfASeries) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int w, d, l;
        double elo, low, high;
    };
    const Case cases[] = {
        {5, 0, 5, 0.0, -203.50, 203.50},    {60, 30, 10, 190.85, 112.87, 268.82},
        {35, 356, 9, 22.62, -11.45, 56.68}, {200, 150, 50, 136.97, 100.31, 173.63},
        {10, 0, 0, inf, 166.20, inf},       {0, 0, 10, -inf, -inf, -166.20},
        {0, 20, 0, 0.0, -147.77, 147.77},  // twenty draws do not prove equal strength
        {400, 0, 0, inf, 807.03, inf},      {399, 1, 0, 1161.02, 768.32, 1553.71},
        {0, 0, 0, 0.0, -inf, inf},
    };
    auto near = [](double got, double want) {
        return std::isinf(want) ? got == want : std::abs(got - want) < 0.01;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "-" + std::to_string(c.d) + "-" + std::to_string(c.l));
        const EloEstimate e = eloEstimate(c.w, c.d, c.l);
        EXPECT_PRED2(near, e.elo, c.elo);
        EXPECT_PRED2(near, e.low, c.low);
        EXPECT_PRED2(near, e.high, c.high);
    }
    EXPECT_EQ(eloText(eloEstimate(60, 30, 10)), "+191 [+113, +269]");
    EXPECT_EQ(eloText(eloEstimate(10, 0, 0)), "+inf [+166, +inf]");
}

// Over the same number of games a better score line never has a lower bound
// or an upper bound below a worse one's, up to a perfect score and down to
// none: 400-0-0 once got a lower bound (+807) under 399-1-0's (+972).
TEST(ArenaStats, BoundsGrowWithTheScore) {
    struct Line {
        int w, d, l;
    };
    // From the best to the worst score, each at most the one before.
    const Line lines[] = {
        {400, 0, 0},   {399, 1, 0},   {399, 0, 1},    {398, 2, 0},   {398, 1, 1},   {395, 5, 0},
        {390, 0, 10},  {300, 100, 0}, {241, 147, 12}, {200, 200, 0}, {200, 0, 200}, {0, 400, 0},
        {100, 0, 300}, {0, 200, 200}, {0, 2, 398},    {1, 0, 399},   {0, 1, 399},   {0, 0, 400},
    };
    for (size_t i = 1; i < std::size(lines); ++i) {
        const Line &a = lines[i - 1], &b = lines[i];
        SCOPED_TRACE(std::to_string(a.w) + "-" + std::to_string(a.d) + "-" + std::to_string(a.l) +
                     " before " + std::to_string(b.w) + "-" + std::to_string(b.d) + "-" +
                     std::to_string(b.l));
        const EloEstimate ea = eloEstimate(a.w, a.d, a.l), eb = eloEstimate(b.w, b.d, b.l);
        ASSERT_GE(ea.score, eb.score);
        EXPECT_GE(ea.low, eb.low);
        EXPECT_GE(ea.high, eb.high);
        EXPECT_LE(eb.low, eb.elo);
        EXPECT_GE(eb.high, eb.elo);
    }
}

// Varied play in whole games: from the same start against the same
// opponent (its own random draws the same in every game), games in which
// only the master's seed differs part within a few rounds, and a seed plays
// its game again. Where one turn is clearly best there is nothing to pick
// from, so how soon games part depends on the start: these are starts where
// every strength has choices early.
TEST_F(ArenaGames, TheMastersGamesDifferBySeedAndRepeatForOne) {
    const Parsed<std::vector<ArenaOpening>> book = loadOpeningBook(defaultOpeningBook());
    ASSERT_TRUE(book) << book.error().text();
    ArenaRules rules;
    rules.masterEndgames = false;
    rules.maxTurns = 20;
    auto firstRounds = [](const std::string& moves) {
        std::size_t at = 0;
        for (int i = 0; i < 8 && at != std::string::npos; ++i) at = moves.find('\n', at + 1);
        return moves.substr(0, at);
    };
    auto play = [&](const char* master, uint64_t seed) {
        engine::Random::global().seed(2024);
        rules.masterSeed = seed;
        return playArenaGame(master, "Glutton(AI)", rules).moves;
    };
    const std::pair<const char*, const GameRecord*> cases[] = {
        {"Master(AI)/easy", &book.value()[0].record},
        {"Master(AI)/medium", nullptr},  // the opening position
        {"Master(AI)/strong", nullptr},
    };
    for (const auto& [master, opening] : cases) {
        SCOPED_TRACE(master);
        rules.opening = opening;
        std::set<std::string> starts;
        for (uint64_t seed = 1; seed <= 4; ++seed) starts.insert(firstRounds(play(master, seed)));
        EXPECT_GE(starts.size(), 3u) << "games that differ in their first eight rounds";
        EXPECT_EQ(play(master, 3), play(master, 3));
    }
}

// A small run from the book: the games start with the book's turns, and the
// same seed gives the same games.
TEST_F(ArenaGames, ARunFromTheBookIsReproducibleBySeed) {
    const Parsed<std::vector<ArenaOpening>> book = loadOpeningBook(defaultOpeningBook());
    ASSERT_TRUE(book) << book.error().text();
    ArenaRules rules;
    rules.masterEndgames = false;
    rules.masterNodes = 2000;
    rules.maxTurns = 40;
    auto run = [&] {
        engine::Random::global().seed(31);
        std::vector<std::string> games;
        for (int i = 0; i < 4; ++i) {
            rules.opening = &book.value()[std::size_t(i / 2)].record;
            const ArenaGameResult r = i % 2 == 0
                                          ? playArenaGame("Master(AI)/medium", "Mixed(AI)", rules)
                                          : playArenaGame("Mixed(AI)", "Master(AI)/medium", rules);
            EXPECT_NE(r.end, ArenaGameResult::End::MovesInHand);
            EXPECT_GT(r.turns, 4);
            std::string opening = writeMoveText(*rules.opening);
            EXPECT_EQ(r.moves.substr(0, opening.size()), opening);
            games.push_back(r.moves);
        }
        return games;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_NE(first[0], first[2]);
}

}  // namespace
