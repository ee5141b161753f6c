#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/arena/ArenaGame.h"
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

}  // namespace
