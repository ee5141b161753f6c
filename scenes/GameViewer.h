#pragma once
// "GameViewer": one saved game played back on the board of its theme, as the
// game scene draws it (the pawns, the marks of the points a pawn has left and
// the trail of the turn's steps so far). The controls go to the start, one
// step back, one step forward, to the end, and play the game at a chosen
// pace; a step is one pawn move with its captures. The move list shows the
// turns with the current step picked out.
//
// The viewer shows the positions on the main board (Board4), which no game
// uses while the viewer is up: it sets the board's state and never plays on
// it, so nothing is recorded and the saved file is never touched. Touches on
// the board are kept off the points.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "rules/record/GameFile.h"
#include "rules/record/GameReplay.h"

namespace engine {
class Button;
class GameObject;
class ScrollRect;
class Text;
class Toggle;
}  // namespace engine
class ComboFX;

inline constexpr const char* kViewerScene = "GameViewer";

// The game the next viewer scene opens on, and the position it starts at
// (0 the opening; past the end, the end).
struct ViewerSelection {
    std::filesystem::path file;
    GameFile game;
    std::size_t position = 0;

    static void set(ViewerSelection selection);
    static const std::optional<ViewerSelection>& current();
    static void clear();
};

class GameViewer : public engine::CloneableComponent<GameViewer> {
public:
    static constexpr float kPaces[] = {0.5f, 1.0f, 2.0f};  // seconds per step

    // Set by the scene.
    engine::Ref<engine::Text> stepText;                       // "Step 12 of 40"
    engine::Ref<engine::GameObject> playButton, pauseButton;  // one shows at a time
    engine::Ref<engine::ScrollRect> moveList;
    std::vector<engine::Ref<engine::Text>> turnRows;         // one per turn
    std::vector<engine::Ref<engine::GameObject>> turnMarks;  // each row's highlight
    std::array<std::array<engine::Ref<ComboFX>, 9>, 5> points;
    std::vector<engine::Ref<engine::Toggle>> paceChoices;  // in the order of kPaces
    std::size_t openAt = 0;  // the position shown when the viewer starts

    // The game shown; false when there is none (nothing to show).
    bool load(const GameFile& game);
    const GameFile& game() const { return game_; }
    const GameReplay& replay() const { return replay_; }

    // 0 is the opening, steps() the end.
    std::size_t position() const { return position_; }
    std::size_t steps() const { return replay_.size(); }
    void goTo(std::size_t position);
    void toStart() { goTo(0); }
    void stepBack();
    void stepForward();
    void toEnd() { goTo(steps()); }

    // Plays one step every `pace` seconds of game time from the current
    // position (from the start when at the end), and stops at the end.
    void play();
    void pause();
    void togglePlay();
    bool playing() const { return playing_; }
    float pace() const { return pace_; }
    void setPace(float seconds);

protected:
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    void show();
    void refreshTexts();
    void drawTrails();

    GameFile game_;
    GameReplay replay_;
    std::size_t position_ = 0;
    bool playing_ = false;
    float pace_ = 1.0f;
    double elapsed_ = 0;
    bool trailsDirty_ = true;
    BoardState before_;  // the main board as the viewer found it, given back as it goes
    bool saved_ = false;
};

void buildViewerScene(engine::SceneBuild& scene);
