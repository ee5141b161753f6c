#pragma once
// Scenes by name: builders that make a scene's objects, loaded as the only
// scene (Single) or next to the loaded ones (Additive).
//
// A load asked for during a frame happens at the end of that frame, after the
// frame's destructions, in the order asked (so "load A single, then B
// additive" leaves A and B). Outside a frame (start-up, tests) it happens at
// once, except when asked by a hook or a task: then it waits for the end of
// the next frame (or the next load asked directly), as running it at once
// could free the object whose code is still running. A single load tears down every loaded object
// except those marked to survive scene changes. The objects of a new scene wake (awake, onEnable)
// only after the builder has made all of them.
//
// loadSceneAsync spreads the work over frames, one unit per frame end: the
// builder, then each step it added with SceneBuild::step, then the
// activation; progress() goes from 0 to 1 on the way.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace engine {

enum class LoadMode { Single, Additive };

// What a scene builder gets.
class SceneBuild {
public:
    const std::string& sceneName() const { return name_; }
    // Makes an object of the scene being built (GameObject::create does the same).
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // More work, run after the builder; an asynchronous load runs one step
    // per frame so its progress moves.
    void step(std::function<void()> work) { steps_.push_back(std::move(work)); }

private:
    friend class SceneManager;
    SceneBuild(World& world, std::string name)
        : world_(world), name_(std::move(name)), load_(world.newLoadId()) {}
    World& world_;
    std::string name_;
    std::uint64_t load_;  // tags the objects this load makes
    std::vector<std::function<void()>> steps_;
};

// Progress of an asynchronous load.
class LoadOperation {
public:
    const std::string& sceneName() const { return scene_; }
    // 0 when asked, 1 when done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // The scene was unknown (done at once, nothing loaded).
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    std::string scene_;
    LoadMode mode_ = LoadMode::Single;
    float progress_ = 0;
    bool done_ = false, failed_ = false;
    bool started_ = false;
    std::unique_ptr<SceneBuild> build_;
    std::size_t nextStep_ = 0;
};

class SceneManager {
public:
    using Builder = std::function<void(SceneBuild&)>;

    explicit SceneManager(World& world);

    // A later registration under the same name replaces the builder.
    void registerScene(std::string name, Builder builder);
    bool hasScene(std::string_view name) const;
    std::vector<std::string> registeredScenes() const;

    // False (and an error logged) when no scene has that name.
    bool loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    std::shared_ptr<LoadOperation> loadSceneAsync(const std::string& name,
                                                  LoadMode mode = LoadMode::Single);
    // Tears down the objects of a loaded scene (at the frame's end in a frame).
    bool unloadScene(const std::string& name);

    // Loaded scenes in load order (without the survivors' scene).
    std::vector<std::string> loadedScenes() const;
    bool isLoaded(std::string_view name) const;
    // The scene new objects go to: the last scene loaded as Single, or the
    // first loaded while none is.
    const std::string& activeScene() const { return world_.activeScene(); }
    bool setActiveScene(const std::string& name);

    // Searches every loaded scene and the survivors.
    GameObject* find(std::string_view name, bool includeInactive = false) const {
        return world_.find(name, includeInactive);
    }
    std::vector<GameObject*> findAll(std::string_view name, bool includeInactive = false) const {
        return world_.findAll(name, includeInactive);
    }
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        return world_.findComponent<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        return world_.findComponents<T>(includeInactive);
    }

    // Fired after a scene's objects have woken / after it was torn down.
    OwnedEvent<SceneManager, const std::string&> sceneLoaded;
    OwnedEvent<SceneManager, const std::string&> sceneUnloaded;

private:
    friend class Engine;
    // Main loop: runs the queued loads and one unit of each asynchronous load.
    void endOfFrame();
    void setInFrame(bool inFrame) { inFrame_ = inFrame; }

    static void notify(const OwnedEvent<SceneManager, const std::string&>& event, const char* what,
                       const std::string& scene);

    struct Request {
        enum class Kind { Load, Unload } kind;
        std::string scene;
        LoadMode mode;
    };
    void loadNow(const std::string& name, LoadMode mode);
    void unloadNow(const std::string& name);
    void unloadAllNow();
    void runBuilder(SceneBuild& build);
    void runStep(SceneBuild& build, std::size_t index);
    void activate(const SceneBuild& build, LoadMode mode);
    bool advance(LoadOperation& op);
    void drainQueue();

    World& world_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::vector<std::string> loaded_;
    std::vector<Request> queue_;
    std::vector<std::shared_ptr<LoadOperation>> async_;
    bool inFrame_ = false;
    bool busy_ = false;      // a load or unload is running: further requests queue behind it
    bool draining_ = false;  // drainQueue() is running: it also runs what its loads ask for
};

}  // namespace engine
