// The computer's choices pinned: every character searches the same fixed set
// of positions through its real IAPlayer (tasks, pauses and the shared random
// generator seeded), and the paths it chooses, with their scores, are hashed
// into one signature. Any change in the enumeration, its order, the scoring or
// the choice changes the signature; the test then prints the new listing and
// signature, so whoever changed the search updates kSignature knowingly, after
// checking that the change in play is the one intended.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ai/AICharacters.h"
#include "ai/IASearch.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/ai/AiFixtures.h"
#include "tests/ai/AiHarness.h"

namespace {

constexpr uint64_t kSignature = 0xdc84cb71b631f317ull;

struct Sample {
    CellGrid cells;
    uint8_t player;
};

// Positions from random games (both sides picking uniformly among their
// candidate paths): one every four turns, so the set runs from the opening to
// thinned-out endings.
std::vector<Sample> samplePositions(std::size_t count) {
    std::mt19937 rng(2718);
    std::vector<Sample> out;
    for (int game = 0; game < 100 && out.size() < count; ++game) {
        IABoard pos(Board::INITIAL_POSITION, 1);
        uint8_t player = 1;
        for (int turn = 0; turn < 80 && out.size() < count; ++turn) {
            const std::vector<Path> found = IASearch::enumeratePaths(pos.getBoard(), player);
            if (found.empty()) break;
            if (turn % 4 == 1) out.push_back({pos.getBoard(), player});
            const Path& chosen = found[rng() % found.size()];
            IABoard next(pos.getBoard(), player);
            for (const PathStep& s : chosen)
                next.move(s.col(), s.row(), static_cast<uint8_t>(s.direction()));
            player = static_cast<uint8_t>(~player & 3);
            next.switchPlayer(player);
            if (next.countPawn(1) == 0 || next.countPawn(2) == 0) break;
            pos = IABoard(next.getBoard(), player);
        }
    }
    return out;
}

uint64_t fnv1a(const std::string& text, uint64_t h = 0xcbf29ce484222325ull) {
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::string shortest(float v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

class SearchSignature : public AiEngineTest {
protected:
    engine::LogCapture quiet;
};

TEST_F(SearchSignature, ChosenPathsOfEveryCharacterOverFixedPositions) {
    const std::vector<Sample> samples = samplePositions(50);
    ASSERT_EQ(samples.size(), 50u);

    engine::GameObject& manager = engine::GameObject::create("AIManager");
    engine::Random::global().seed(31337);
    std::string listing;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::string_view name : AICharacters::kNames) {
            engine::GameObject& o = *AICharacters::add(manager, name);
            IAPlayer& ia = *o.getComponent<IAPlayer>();
            std::optional<std::pair<Path, float>> chosen;
            auto sub = ia.onPathChosen.subscribe(
                [&](const Path& p, float score) { chosen.emplace(p, score); });
            // Woken outside its turn, so only the switch below starts the search.
            game.reset();
            ia.IAColor = samples[i].player;
            o.setActive(true);
            engine.runFrame(0.02);  // start(): the character finds its policy
            startTurn(samples[i].cells, samples[i].player);
            for (int frame = 0; frame < 5000 && !chosen; ++frame) engine.runFrame(0.02);

            std::string line = std::to_string(i) + " " + std::string(name) + ":";
            if (!chosen) {
                line += " no choice";
            } else {
                for (const PathStep& s : chosen->first) line += " " + describeStep(s);
                line += " = " + shortest(chosen->second);
            }
            listing += line + "\n";
            o.destroy();
            engine.runFrame(0.02);
        }
    }
    const uint64_t signature = fnv1a(listing);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(signature));
    EXPECT_EQ(signature, kSignature) << "The computer's choices changed. If the change in play "
                                        "is intended, set kSignature to "
                                     << hex << ". Choices now:\n"
                                     << listing;
}

}  // namespace
