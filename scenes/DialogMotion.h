#pragma once
// Open and close motion of the game scene's dialogs (pause menu, draw,
// give-up, end of game), in the menus' timing and feel.
//
// Many parts show and hide these dialogs by activating their objects (the
// game controller, the give-up control, the scene's buttons, the end of the
// game), and the rules and tests read that state at once, so the motion is
// watched from outside rather than asked for. A dialog shown fades in while
// its panel grows from slightly smaller; it takes touches from the first
// frame. A dialog hidden is gone for the rules and the pointer at once: what
// fades out over the screen is a copy of its picture that holds no control
// and lets every touch through, so nothing in a closing dialog answers and
// nothing under it waits.
//
// The motion runs on real time: the pause menu opens while game time stands.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"

class DialogMotion : public engine::CloneableComponent<DialogMotion> {
public:
    // The panel's size when its motion starts, and when the closing copy
    // ends, against its size at rest.
    static constexpr float kOpenFrom = 0.92f;
    static constexpr float kCloseTo = 0.96f;
    // Frame times summed in floats fall a hair short of a whole duration.
    static constexpr float kTimeSlack = 1e-4f;

    DialogMotion() = default;
    DialogMotion(const DialogMotion& other);

    // Gives `dialog` the motion: it fades, and `panel` (the dialog itself or
    // an object inside it; none: the dialog) grows and shrinks with it.
    void watch(engine::GameObject& dialog, engine::GameObject* panel = nullptr);

    // The fading copy of a dialog that was closed, while it fades.
    engine::GameObject* closingCopy(const engine::GameObject& dialog) const;
    // Whether `dialog` is shown and at rest (fully faded in, full size).
    bool openAtRest(const engine::GameObject& dialog) const;

protected:
    void lateUpdate() override;
    void onDisable() override;

private:
    struct Watched {
        engine::Ref<engine::GameObject> dialog, panel;
        engine::Vec2 restScale{1, 1};
        bool seen = false;  // the first look only takes the state
        bool shown = false;
        bool opening = false;
        float openElapsed = 0.0f;
        engine::Ref<engine::GameObject> copy, copyPanel;
        float closeElapsed = 0.0f;
        float closeFromAlpha = 1.0f;
        engine::Vec2 closeFromScale{1, 1};
    };

    const Watched* find(const engine::GameObject& dialog) const;
    void open(Watched& w);
    void close(Watched& w);
    void stepOpen(Watched& w, float dt);
    void stepClose(Watched& w, float dt);

    std::vector<Watched> watched_;
};
