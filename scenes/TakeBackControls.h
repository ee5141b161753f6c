#pragma once
// The "take back" control of each side of the game scene, under its pause
// control and turned with its side. Its button is interactable exactly when
// the take-back component allows that player to take back now (a step of
// their turn, or against a computer the last turn pair) and the game is not
// paused; it is hidden in an online game and on a side played by the
// computer.
//
// It also connects the take-back component to the rest of the scene, which
// the rules do not know: the game recorder when the scene has one, the
// computer characters (stopped on a turn pair), the referee's pawn counts and
// the board's pictures (both brought back with the board).
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine
class TakeBack;
enum class TakeBackKind;

class TakeBackControls : public engine::CloneableComponent<TakeBackControls> {
public:
    static constexpr const char* kTextKey = "TAKE_BACK";

    engine::Ref<TakeBack> takeBack;
    engine::Ref<engine::GameObject> boardRoot;          // the points, marks and trails
    std::array<engine::Ref<engine::Button>, 2> button;  // white's, black's

    // Stops every computer character of the scene: its thinking thread
    // joined, its tasks stopped, listening again for the next turn.
    void haltComputers();

protected:
    void onEnable() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    void refresh();
    void takenBack();
    engine::SubscriptionSet subs_;
};

// Adds the component to `rules` and one control to each side, styled as the
// side's pause control `like[i]` (white's, black's). `boardRoot` holds the points.
TakeBackControls& addTakeBackControls(engine::GameObject& rules, engine::GameObject& boardRoot,
                                      const std::array<engine::Button*, 2>& like);
