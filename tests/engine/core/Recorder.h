#pragma once
// A component that writes "<object>.<hook>" to a shared trace, for tests of
// the call order.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

struct Trace {
    std::vector<std::string> lines;
    std::string joined() const {
        std::string s;
        for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
    void clear() { lines.clear(); }
};

class Recorder : public engine::CloneableComponent<Recorder> {
public:
    Trace* trace = nullptr;
    std::string tag;  // written instead of the object's name when set
    bool recordUpdates = true;
    bool recordFixedSteps = false;  // fixed steps depend on the frame deltas; off unless asked
    // Runs inside the named hook, after it was traced.
    std::function<void(Recorder&)> onAwake, onEnableDo, onStart, onUpdate, onDisableDo, onDestroyDo;

    explicit Recorder(Trace* t = nullptr, std::string tagName = {})
        : trace(t), tag(std::move(tagName)) {}

protected:
    void awake() override { hit("awake", onAwake); }
    void onEnable() override { hit("onEnable", onEnableDo); }
    void start() override { hit("start", onStart); }
    void update() override {
        if (recordUpdates)
            hit("update", onUpdate);
        else if (onUpdate)
            onUpdate(*this);
    }
    void fixedUpdate() override {
        if (recordUpdates && recordFixedSteps) hit("fixedUpdate", {});
    }
    void lateUpdate() override {
        if (recordUpdates) hit("lateUpdate", {});
    }
    void onDisable() override { hit("onDisable", onDisableDo); }
    void onDestroy() override { hit("onDestroy", onDestroyDo); }

private:
    void hit(const char* hook, const std::function<void(Recorder&)>& then) {
        if (trace) trace->lines.push_back((tag.empty() ? name() : tag) + "." + hook);
        if (then) then(*this);
    }
};
