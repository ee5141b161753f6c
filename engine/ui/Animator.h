#pragma once
// A small animation state machine for interface objects. Each state names a
// pose (anchored position, scale, rotation, alpha; unset parts are left
// alone); entering a state tweens from the current pose to the state's pose
// over the state's duration. Transitions are checked every frame in the order
// added and fire on a trigger (consumed when used) or a boolean's value; a
// state with `next` moves on by itself when its tween ends. Alpha goes to a
// CanvasGroup on the object, added when needed.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Geometry.h"

namespace engine {

enum class Ease { Linear, OutCubic, InOutCubic, OutBack };
float applyEase(Ease e, float t);

struct AnimatorPose {
    std::optional<Vec2> position;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<float> alpha;
};

struct AnimatorState {
    std::string name;
    AnimatorPose pose;
    float duration = 0.2f;  // seconds to reach the pose
    Ease ease = Ease::OutCubic;
    std::string next;  // entered when the tween ends; empty: stay
};

struct AnimatorTransition {
    std::string from;  // "*": from any state but the target
    std::string to;
    std::string trigger;   // fires when set
    std::string boolName;  // or: fires while this boolean equals boolValue
    bool boolValue = true;
};

class Animator : public CloneableComponent<Animator> {
public:
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // entered, without a tween, when first enabled
    bool useUnscaledTime = false;

    OwnedEvent<Animator, const std::string&> stateEntered;
    OwnedEvent<Animator, const std::string&> stateExited;

    AnimatorState& addState(std::string name, AnimatorPose pose, float duration = 0.2f,
                            Ease ease = Ease::OutCubic);
    void addTransition(std::string from, std::string to, std::string trigger);
    void addBoolTransition(std::string from, std::string to, std::string boolName, bool value);

    void setTrigger(const std::string& name) { triggers_[name] = true; }
    void resetTrigger(const std::string& name) { triggers_.erase(name); }
    bool triggerSet(const std::string& name) const;
    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    bool getBool(const std::string& name) const;

    const std::string& currentState() const { return current_; }
    bool inTransition() const { return tweening_; }
    // Enters a state now (with its tween); unknown names are logged and ignored.
    void play(const std::string& state);
    // Applies the state's pose at once.
    void jumpTo(const std::string& state);
    // Advances by dt seconds; update() calls it with the frame's time.
    void step(float dt);

protected:
    void onEnable() override;
    void update() override;

private:
    const AnimatorState* find(const std::string& name) const;
    AnimatorPose currentPose() const;
    void applyPose(const AnimatorPose& from, const AnimatorPose& to, float t);
    void enter(const AnimatorState& s, bool tween);
    bool checkTransitions();

    std::map<std::string, bool> triggers_;
    std::map<std::string, bool> bools_;
    std::string current_;
    AnimatorPose from_;
    float elapsed_ = 0;
    bool tweening_ = false;
    bool followNext_ = false;  // entered without a tween, `next` still to follow
    bool started_ = false;
};

}  // namespace engine
