#pragma once
// One whole game between two computer characters through the real game
// components (AIManager waking the characters from the stored names, their
// IAPlayers searching and playing on Board4, the IAReferee ending the game),
// with game time advanced frame after frame as fast as the machine goes.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ai/AICharacters.h"
#include "ai/master/MasterPlayer.h"
#include "rules/record/GameRecord.h"

struct ArenaRules {
    // Game seconds per frame; pauses still elapse in game time.
    double frameSeconds = 0.1;
    // The rules give no end to a game in which neither side can finish the
    // other: it is a draw after this many turns in a row without a capture,
    // or after this many turns in all.
    int quietTurnsForDraw = 50;
    int maxTurns = 400;
    std::optional<MixedCoefficients> mixed;  // overrides "Mixed(AI)"'s weights
    // "Master(AI)": its thinking costs no game time here (the game waits for
    // it), and with no time cap its play depends on the node budget alone,
    // so a seeded run is reproducible.
    std::chrono::milliseconds masterTimeCap{0};  // 0: none
    long masterNodes = 0;                        // > 0 replaces the strength's budget
    std::optional<MasterWeights> masterWeights;
    bool masterEndgames = true;
    // Every Master(AI) of the game plays with this seed (a game played
    // again); unset, each draws its own from the shared generator.
    std::optional<uint64_t> masterSeed;
    // The book's turns, played on the board before the characters wake;
    // null: the game starts from the opening position.
    const GameRecord* opening = nullptr;
};

// A character of the arena: one of the five by name, or "Master(AI)" with a
// strength ("Master(AI)/easy", "/medium", "/strong"; "Master(AI)" alone is
// strong) and, for tuning, its own evaluation weights after an "@"
// ("Master(AI)/medium@100,30,12,2,3": pawn, threat, exposed, mobility, centre).
struct ArenaCharacter {
    std::string name;                      // the stored player name
    std::optional<MasterStrength> master;  // set for "Master(AI)"
    std::optional<MasterWeights> weights;  // overrides ArenaRules::masterWeights
    MasterStyle style;                     // "~plain": MasterStyle::plain()
};
std::optional<ArenaCharacter> arenaCharacter(const std::string& entry);

struct ArenaGameResult {
    enum class End {
        AllPawnsTaken,  // the referee: one colour has no pawn left
        NoMoveLeft,     // a forfeit of a side that had no legal move
        MovesInHand,    // a forfeit or time-out while the side had moves: a fault
        QuietBound,     // the draw bound of ArenaRules
        TurnBound,
    };
    int winner = 0;  // 1 white, 2 black, 3 draw
    End end = End::TurnBound;
    int turns = 0;  // turns started, the opening's included
    int captures = 0;
    std::string moves;  // the game in the notation, the opening's turns included
};

ArenaGameResult playArenaGame(const std::string& white, const std::string& black,
                              const ArenaRules& rules);

const char* endName(ArenaGameResult::End end);
