#pragma once
// Behaviour attached to a GameObject; the engine calls its hooks.
//
// Lifecycle, in the order the engine guarantees:
//   awake()        once, when the object is first active in the hierarchy
//                  (never once destroy() was called on it or its object)
//                  (for a scene, after the builder has made every object of
//                  it, so references set by the builder are in place)
//   onEnable()     right after awake(), and each time the component becomes
//                  enabled while its object is active in the hierarchy.
//                  Activating a subtree wakes and enables parents before
//                  children, components in the order they were added.
//   start()        once, before the first fixedUpdate/update of the component
//                  (in the frame after it was enabled when enabled mid-frame)
//   fixedUpdate()  every fixed step (0.02 s of game time; none at scale 0)
//   update()       every frame
//   lateUpdate()   every frame after all updates and the frame's task resumes
//   onDisable()    when the component or its object stops being active;
//                  children are disabled before their parents. Stops the
//                  component's tasks.
//   onDestroy()    when the object or component is freed at the end of the
//                  frame in which it was destroyed (only if awake() ran);
//                  children first, after their onDisable(). From the
//                  destroy() call on, it gets no per-frame hook and its tasks
//                  have stopped.
// Hooks run on the main thread; use game time (time()) rather than the wall
// clock. An exception escaping a hook or a task is logged with the object's
// name and the component is disabled; the frame goes on.
//
// instantiate() copies components through clone(); derive from
// CloneableComponent<Derived> to get it from the copy constructor. The copies'
// Refs into the original are then pointed at the copies (Ref.h): nothing to
// list.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Engine;
class Time;
class SceneManager;
class CloneMap;
class TaskScheduler;

class Component : public Object {
public:
    Component() = default;
    // A copy keeps the fields and the enabled flag; it is attached nowhere,
    // has not woken and runs no task.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    bool attached() const { return object_ != nullptr; }
    const std::string& name() const;  // the object's name

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, woken, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Removes this component from its object at the end of the frame.
    void destroy();
    bool destroyRequested() const { return destroyRequested_; }

    // Starts a task on this component's runner; it runs at once up to its
    // first suspension and stops when the component is disabled or destroyed.
    // On an inactive component the task is dropped with a warning.
    TaskHandle startTask(Task task);
    void stopAllTasks();
    std::size_t runningTaskCount() const;

    // Copy for instantiate(); nullptr (the default) means "cannot be copied":
    // the copy then lacks this component and a warning is logged.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    // Called on each copy after a whole hierarchy was copied and its Refs
    // were pointed at the copies, before awake: for what else a copy changes
    // (a copy that starts empty, say).
    virtual void onCloned(const CloneMap& map) {}

    // Shortcuts to the running engine.
    static Engine& engine();
    static Time& time();
    static SceneManager& scenes();

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class World;
    friend class GameObject;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // onEnable delivered without onDisable since
    bool started_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;  // onDestroy delivered
    TaskScheduler* scheduler_ = nullptr;
    std::uint64_t taskOwner_ = 0;
};

template <class Derived, class Base = Component>
class CloneableComponent : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
