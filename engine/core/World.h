#pragma once
// Owner of every GameObject and the one place that runs component hooks.
//
// Passes over objects and components work on snapshots: a hook may make,
// activate, deactivate or destroy objects; objects made during a pass get
// their first update in the next frame. Freeing happens only in
// flushDestroyed() at the end of the frame (and in scene unloads, which the
// scene manager also runs there), so raw pointers taken during a frame stay
// valid until its end.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;
class TaskScheduler;

class World {
public:
    World(TaskScheduler& tasks);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameObject& create(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);

    // Every live object in creation order.
    std::vector<GameObject*> objects() const;
    std::size_t objectCount() const { return objects_.size(); }
    // Objects active in the hierarchy (all when includeInactive), in creation
    // order. Objects of a scene still being loaded are never listed.
    GameObject* find(std::string_view name, bool includeInactive = false) const;
    std::vector<GameObject*> findAll(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (listed(*o, includeInactive))
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (listed(*o, includeInactive))
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }

    // Runs fn on behalf of c (a widget callback, an input handler) with the
    // same protection as a hook: an escaping exception is logged with the
    // object's name and disables c. False when fn threw.
    bool guard(Component& c, const char* what, const std::function<void()>& fn);

    const std::string& activeScene() const { return activeScene_; }
    // Tears down and frees every object (engine shutdown). Refused (logged)
    // from inside a component hook.
    void clear();

    TaskScheduler& tasks() { return tasks_; }
    // A component hook, guarded callback or task start is running. Scene
    // changes asked meanwhile must wait: they could free its object.
    bool inHook() const { return hookDepth_ > 0; }

    // The scene of objects marked to survive scene changes.
    static constexpr std::string_view kPersistentScene = "DontDestroyOnLoad";

private:
    friend class GameObject;
    friend class Component;
    // The frame passes belong to the main loop and the scene passes to the
    // scene manager: a component that ran them would re-enter the frame.
    friend class Engine;
    friend class SceneManager;
    friend class SceneBuild;

    // Frame passes.
    void startPass();
    void fixedUpdatePass();
    void updatePass();
    void lateUpdatePass();
    // Frees what was destroyed this frame: onDisable and onDestroy, children
    // first, then the memory.
    void flushDestroyed();

    // Scene support.
    // Objects made while a target scene is set go to it instead of the active
    // scene and stay asleep until activatePending(load). Each load has its own
    // id, so two loads of one scene, or an object the builder marked to
    // survive scene changes, wake with the load that made them.
    std::uint64_t newLoadId() { return nextLoad_++; }
    void setBuildTarget(std::string scene, std::uint64_t load);
    void clearBuildTarget();
    void setActiveScene(std::string scene) { activeScene_ = std::move(scene); }
    void activatePending(std::uint64_t load);
    // Tears down and frees at once every object of that scene (not those of
    // a load still pending).
    void destroyScene(const std::string& scene);
    // The same for every scene but the survivors'.
    void destroyAllButPersistent();

    static bool listed(const GameObject& o, bool includeInactive) {
        for (const GameObject* a = &o; a; a = a->parent_)
            if (a->pending_) return false;
        return !o.destroyRequested_ && (includeInactive || o.activeInHierarchy());
    }

    // Brings the components of o and its subtree in line with their wanted
    // state: parents before children when waking, children before parents
    // when going to sleep.
    void refreshSubtree(GameObject& o);
    void refresh(Component& c);
    void teardown(GameObject& o);
    void freeSubtree(GameObject& o);
    void destroyRoots(const std::vector<Ref<GameObject>>& roots);
    void requestDestroy(GameObject& o);
    void requestDestroy(Component& c);

    // Runs one hook; an escaping exception is logged with the object's name
    // and disables the component.
    void call(Component& c, const char* hook, void (Component::*fn)());
    void fault(Component& c, const char* hook, const std::string& what);
    void taskFault(Component& c, std::exception_ptr error);

    struct HookScope {
        explicit HookScope(World& w) : world(w) { ++world.hookDepth_; }
        ~HookScope() { --world.hookDepth_; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;
        World& world;
    };

    TaskScheduler& tasks_;
    int hookDepth_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::string activeScene_;
    std::string buildTarget_;
    bool building_ = false;
    std::uint64_t buildLoad_ = 0;
    std::uint64_t nextLoad_ = 1;
};

}  // namespace engine
