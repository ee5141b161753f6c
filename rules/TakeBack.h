#pragma once
// Taking back steps in a local game. The person to move may undo the steps of
// their own turn one by one, back to the turn's start, until they end the
// turn; against a computer character, a person who has not moved yet in
// their turn may undo the last turn pair (the computer's turn and their own
// before it). Never in an online game, never once the game is over, never
// while a computer moves.
//
// While enabled it listens to the main board and keeps the board's whole
// state (cells, marks, pending choice, last direction, counters, the vela
// master) at the start of every turn of the game and before every step of the
// current turn; a capture choice counts as a step of its own. Restoring
// writes that state back as it was, except the board's non-human colour,
// which belongs to the computer opponent and the online set-up; a held pawn
// is never part of a kept state. The board fires no event on a restore, so no
// computer character hears a turn change and starts thinking; one already
// thinking is stopped through `haltComputers`.
//
// Enable it after the match series: the series may lift the vela restriction
// from inside a board update, and the kept state must see that.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "rules/board/Board.h"

class GameRecorder;
class MatchLogger;

enum class TakeBackKind { Step, TurnPair };

class TakeBack : public engine::CloneableComponent<TakeBack> {
public:
    // A step still on the board in the current turn, as the board reported
    // it (onPawnMovedPositionRotation): the point left, the angle and the
    // step's number in the turn. The trails of a turn are drawn from these.
    struct MovedStep {
        int col = 0;
        int row = 0;
        float angle = 0.0f;
        int count = 0;
    };

    // Drops the taken-back steps and turns from the written game; optional.
    engine::Ref<GameRecorder> recorder;
    // The opening statistics follow the board back; optional.
    engine::Ref<MatchLogger> logger;
    // Stops every computer character's thinking and pending play. The scene
    // installs it; the rules do not know the characters.
    std::function<void()> haltComputers;

    // After every take-back, once the board, the recorder and the logger are
    // back: the view redraws its trails from movedSteps().
    engine::OwnedEvent<TakeBack, TakeBackKind> onTakenBack;

    // Whether the action is allowed now; `why` gets the reason of a refusal.
    bool canTakeBackStep(std::string* why = nullptr) const;
    bool canTakeBackTurnPair(std::string* why = nullptr) const;
    // Whether `player` may use the take-back control now: a step in their
    // turn, or a turn pair when they have not moved yet.
    bool allowedFor(int player) const;

    // Back to the state before the last step of this turn. False (logged)
    // when refused.
    bool takeBackStep();
    // Back to the start of the person's previous turn. False (logged) when
    // refused.
    bool takeBackTurnPair();
    // takeBackStep when a step was made in this turn, else takeBackTurnPair.
    bool takeBack();

    // Steps of the current turn that can be taken back, a choice counted as one.
    int stepsInTurn() const { return static_cast<int>(steps_.size()); }
    // The moves of the current turn still on the board, oldest first.
    std::vector<MovedStep> movedSteps() const;

    // Whether a computer character plays `colour` in this game: the match
    // seats one there, or it is the board's non-human colour in a local game.
    static bool computerPlays(const Board& board, int colour);
    // The scene's match is online: the one rule the recording keeps too.
    static bool onlineGame();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct Kept {
        BoardState board;
        int32_t takenPawns = 0;  // the logger's counters
        int32_t openingMove = 0;
    };
    struct KeptStep {
        Kept before;
        bool choice = false;
        MovedStep moved;  // when not a choice
    };

    Kept keep() const;
    void restore(const Kept& kept);
    void clearGame();
    bool refusedCommon(std::string* why) const;

    engine::SubscriptionSet subs_;
    std::vector<Kept> turnStarts_;  // every turn of the game, the current one last
    std::vector<KeptStep> steps_;   // the current turn's, oldest first
    Kept settled_;                  // the state after the last operation
    bool choiceMade_ = false;       // between onCaptureChosen and its board update
    bool gameOver_ = false;
};
