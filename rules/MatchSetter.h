#pragma once
// The match series of the game scene: at every new game it reads the number
// of games of a series and the record of the two players, and applies the
// vela registration to the main board, all as the match in play has them; during the game it lifts
// the vela restriction once the vela master is down to five pawns.
//
// While enabled it listens to the main board: initMe on every reset (the game
// start resets the board before it chooses the first player, so the vela
// master is known by then) and pawnSurvey after every recomputation.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "rules/MatchLogger.h"

class Board;

class MatchSetter : public engine::CloneableComponent<MatchSetter> {
public:
    int32_t blackVictoryCount = 0;  // counted in the series record
    int32_t whiteVictoryCount = 0;
    int32_t drawCount = 0;
    int32_t matchInSet = 0;           // the match's "NbManches" at the last initialisation
    engine::Ref<MatchLogger> logger;  // the scene's statistics; set in the scene

    // Series record, one character per event: 'b' black won, 'w' white won,
    // 'd' a draw, 'B' or 'W' a series closed (its wins are forgotten and the
    // vela master released); anything else is ignored.
    void initMe();
    // onBoardUpdated of the main board.
    void pawnSurvey();

    // The vela master named by a registration for these two players: black
    // is tested first, so two players of the same name make black the master.
    static uint32_t velaMasterFor(std::string_view registration, std::string_view white,
                                  std::string_view black);
    // Lifts the restriction once the vela master has five pawns or fewer.
    static void liftVelaWhenBeaten(Board& board);
    static constexpr int kVelaLastPawns = 5;

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    engine::SubscriptionSet subs_;
    std::string reportedEmpty_;  // the pair whose empty record was last logged
};
