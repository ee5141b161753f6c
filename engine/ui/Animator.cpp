/*
 * Moves an interface object between named poses. Each step first looks for a transition to fire,
 * then advances the running tween from the pose captured on entry toward the current state's pose,
 * and follows `next` when the tween ends. Every change of state goes through enter(), which raises
 * the exit and enter events. Pointers from find() point into the `states` vector, so they hold
 * only until a state is added.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Input is clamped, so a step past the end gives exactly 1 for each curve. Between the ends
// OutBack runs past 1: t = 0.5 gives 1 - 0.338 + 0.425, about 1.088.
float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1.0f;
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        }
    }
    return t;
}

// The reference points into the vector and can go stale at the next addState; use it, say to set
// `next`, before then.
AnimatorState& Animator::addState(std::string name, AnimatorPose pose, float duration, Ease ease) {
    states.push_back({std::move(name), pose, duration, ease, {}});
    return states.back();
}

void Animator::addTransition(std::string from, std::string to, std::string trigger) {
    transitions.push_back({std::move(from), std::move(to), std::move(trigger), {}, true});
}

void Animator::addBoolTransition(std::string from, std::string to, std::string boolName,
                                 bool value) {
    transitions.push_back({std::move(from), std::move(to), {}, std::move(boolName), value});
}

bool Animator::triggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

const AnimatorState* Animator::find(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

AnimatorPose Animator::currentPose() const {
    AnimatorPose p;
    if (auto* rt = gameObject().getComponent<RectTransform>()) {
        p.position = rt->anchoredPosition;
        p.scale = rt->localScale;
        p.rotation = rt->localRotation;
    }
    if (auto* g = gameObject().getComponent<CanvasGroup>())
        p.alpha = g->alpha;
    else
        p.alpha = 1.0f;
    return p;
}

// A part unset in b is left alone; one set in b but missing in a uses b's value at both ends, so
// it lands on the target at once.
void Animator::applyPose(const AnimatorPose& a, const AnimatorPose& b, float t) {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (rt) {
        if (b.position)
            rt->anchoredPosition = lerp(a.position.value_or(*b.position), *b.position, t);
        if (b.scale) rt->localScale = lerp(a.scale.value_or(*b.scale), *b.scale, t);
        if (b.rotation) rt->localRotation = lerp(a.rotation.value_or(*b.rotation), *b.rotation, t);
    }
    if (b.alpha) {
        auto* g = gameObject().getComponent<CanvasGroup>();
        if (!g) g = &gameObject().addComponent<CanvasGroup>();
        // An overshooting ease passes t above 1; alpha must still stay within 0 to 1.
        g->alpha = std::clamp(lerp(a.alpha.value_or(*b.alpha), *b.alpha, t), 0.0f, 1.0f);
    }
}

void Animator::enter(const AnimatorState& state, bool tween) {
    // A copy: the exit and enter handlers may add states and move the list.
    const AnimatorState s = state;
    const std::string old = current_;
    if (!old.empty()) stateExited(old);
    current_ = s.name;
    // Read after the exit handlers, from the object itself, so an interrupted tween carries on
    // from where it stands instead of jumping.
    from_ = currentPose();
    elapsed_ = 0;
    tweening_ = tween && s.duration > 0.0f;
    // Posed at once, it moves on to `next` at the following step.
    followNext_ = !tweening_;
    if (!tweening_) applyPose(from_, s.pose, 1.0f);
    stateEntered(current_);
}

void Animator::play(const std::string& state) {
    const AnimatorState* s = find(state);
    if (!s) {
        Log::warning("Animator on " + name() + " has no state \"" + state + "\"");
        return;
    }
    enter(*s, true);
}

void Animator::jumpTo(const std::string& state) {
    if (const AnimatorState* s = find(state)) enter(*s, false);
}

void Animator::onEnable() {
    if (!started_ && !defaultState.empty()) {
        started_ = true;
        jumpTo(defaultState);
    }
}

bool Animator::checkTransitions() {
    for (const auto& tr : transitions) {
        if (tr.from != "*" && tr.from != current_) continue;
        // A boolean keeps its value after firing, so without this skip a "*" transition would
        // re-enter its own target at each step and restart the tween. A trigger is consumed, so it
        // may restart the current state.
        if (tr.from == "*" && tr.to == current_ && tr.trigger.empty()) continue;
        bool fire = false;
        if (!tr.trigger.empty())
            fire = triggerSet(tr.trigger);
        else if (!tr.boolName.empty())
            fire = getBool(tr.boolName) == tr.boolValue;
        if (!fire) continue;
        const AnimatorState* target = find(tr.to);
        if (!target) continue;
        // Consumed only once the target is known to exist, and before enter(), whose handlers may
        // set it again.
        if (!tr.trigger.empty()) triggers_.erase(tr.trigger);
        enter(*target, true);
        return true;
    }
    return false;
}

void Animator::step(float dt) {
    // Comes before the lookup because it may change current_; a tween started here already gets
    // this step's dt.
    checkTransitions();
    const AnimatorState* s = find(current_);
    if (!s) return;
    if (!tweening_) {
        if (followNext_) {
            followNext_ = false;
            if (!s->next.empty())
                if (const AnimatorState* n = find(s->next)) enter(*n, true);
        }
        return;
    }
    elapsed_ += dt;
    // With duration 0.2 and 0.05 elapsed, t is 0.25, which OutCubic turns into about 0.578.
    const float t = s->duration > 0 ? elapsed_ / s->duration : 1.0f;
    applyPose(from_, s->pose, applyEase(s->ease, t));
    if (t >= 1.0f) {
        tweening_ = false;
        if (!s->next.empty())
            if (const AnimatorState* n = find(s->next)) enter(*n, true);
    }
}

void Animator::update() {
    step(static_cast<float>(useUnscaledTime ? time().unscaledDeltaTime() : time().deltaTime()));
}

}  // namespace engine
