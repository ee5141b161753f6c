#pragma once
// The hint of a local game: a button beside each person's name, in the strip
// along that person's edge of the board (turned with that side, as the name
// is), that asks the master's search for a turn and draws the whole turn on
// the board: each step as an arrow where the trail would be, and each capture
// choice as a ring around the pawn to touch. The arrow and the ring are the
// hint's own pictures, dark in a light rim, so they read on every board and
// never pass for a played trail.
//
// Only the person to move sees their button, only in a local game and never
// on the computer's side; it can be used at the start of a turn (a turn under
// way cannot be described to the search). The search runs on a thread of its
// own with a budget that answers well within a second; pressing again while
// it thinks does nothing. Any step, capture choice, turn change, end or reset
// of the game takes the hint away and drops a thought that has not answered
// yet: the thought is stopped and joined there, and when the scene unloads.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ai/master/MasterPlayer.h"
#include "ai/master/MasterSearch.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

namespace engine {
class Button;
}
class FxGlobalManager;
class GameSceneController;

class HintControl : public engine::Component {
public:
    // The medium strength's nodes, capped well under a second.
    static constexpr long kNodes = 20000;
    static constexpr std::chrono::milliseconds kTimeCap{800};
    static constexpr const char* kCaption = "HINT_BUTTON";

    std::array<engine::Ref<engine::Button>, 2> buttons;  // white's, black's
    engine::Ref<engine::GameObject> trails;              // holds the hint's trail pictures
    // The board's points, [row][column], whose trail drawing the hint borrows.
    std::array<std::array<engine::Ref<FxGlobalManager>, 9>, 5> points;
    // The pictures: a rim and, on a child, the core, both white to take the
    // colours below.
    engine::Ref<engine::GameObject> arrow;  // a step's, drawn as the point's trail
    engine::Ref<engine::GameObject> ring;   // a capture choice's, one point's size
    // The core's colour, the theme's; the rim is near black or near white,
    // whichever stands further from it.
    engine::Color tint{28, 20, 12, 255};
    engine::Color rim() const;
    long nodes = kNodes;
    std::chrono::milliseconds timeCap = kTimeCap;

    // The press of the person to move; ignored while a thought runs, when a
    // hint is already shown, or when the button is not offered.
    void request();
    // Whether `player`'s button is shown (1 white, 2 black).
    bool offered(int player) const;
    bool thinking() const { return thinking_; }
    // The turn the trail shows; empty when no hint is shown.
    const std::vector<MasterStep>& shown() const { return shown_; }
    // The ring shown around the pawn at (col, row); null when there is none.
    const engine::GameObject* ringAt(int col, int row) const;
    // Blocks until the thought has answered or `limit` has passed (tests).
    bool waitForAnswer(std::chrono::milliseconds limit);

    engine::OwnedEvent<HintControl, const std::vector<MasterStep>&> onHintShown;

    HintControl();
    ~HintControl() override;

protected:
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void forget();  // the position changed: no hint, no thought
    void stop();
    void draw(const std::vector<MasterStep>& steps);
    void clearTrail();

    std::unique_ptr<MasterSearch> search_;
    MasterResultQueue queue_;
    std::jthread worker_;
    bool thinking_ = false;
    uint64_t epoch_ = 0;  // positions seen; a thought is tagged with its own
    std::vector<MasterStep> shown_;
    bool online_ = false;
    bool gameOver_ = false;
    engine::SubscriptionSet subs_;
};

// Adds the hint's buttons beside the players' names (styled as the pause
// buttons) and its trail layer to the board.
HintControl& addHintControl(engine::GameObject& canvas, GameSceneController& scene);
