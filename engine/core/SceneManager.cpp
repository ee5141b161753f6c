/*
 * Loads and unloads named scenes in a World, at once or deferred. Plain requests made in a frame,
 * during another load or unload, or from a hook go to queue_, which drainQueue() empties; the
 * others run directly through loadNow() or unloadNow(). Both kinds of load pass through the same
 * stages: builder, steps, then activate(), which wakes the objects and fires sceneLoaded.
 * Asynchronous loads take one stage or step per endOfFrame() by way of advance().
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
// A throwing listener costs its own work, not the load: the manager must not
// be left busy with later loads queued behind it.
void SceneManager::notify(const OwnedEvent<SceneManager, const std::string&>& event,
                          const char* what, const std::string& scene) {
    try {
        event(scene);
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in a ") + what + " listener for '" + scene +
                   "': " + e.what());
    } catch (...) {
        Log::error(std::string("Exception in a ") + what + " listener for '" + scene + "'");
    }
}

GameObject& SceneBuild::create(std::string name, GameObject* parent) {
    return world_.create(std::move(name), parent);
}

SceneManager::SceneManager(World& world) : world_(world) {}

void SceneManager::registerScene(std::string name, Builder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::hasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

std::vector<std::string> SceneManager::registeredScenes() const {
    std::vector<std::string> out;
    for (const auto& [name, b] : builders_) out.push_back(name);
    return out;
}

bool SceneManager::loadScene(const std::string& name, LoadMode mode) {
    if (!hasScene(name)) {
        Log::error("Scene '" + name + "' is not registered");
        return false;
    }
    // True here means accepted, not yet loaded. The name was checked above and builders_ never
    // loses an entry, so the lookup still succeeds when the queued request runs.
    if (inFrame_ || busy_ || world_.inHook()) {
        queue_.push_back({Request::Kind::Load, name, mode});
        return true;
    }
    loadNow(name, mode);
    return true;
}

std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(const std::string& name,
                                                            LoadMode mode) {
    auto op = std::make_shared<LoadOperation>();
    op->scene_ = name;
    op->mode_ = mode;
    // An unknown name still returns an operation, already done and failed; it never enters async_,
    // and callers can poll it without a null test.
    if (!hasScene(name)) {
        Log::error("Scene '" + name + "' is not registered");
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    async_.push_back(op);
    return op;
}

bool SceneManager::unloadScene(const std::string& name) {
    if (!isLoaded(name)) {
        Log::warning("Scene '" + name + "' is not loaded");
        return false;
    }
    if (inFrame_ || busy_ || world_.inHook()) {
        queue_.push_back({Request::Kind::Unload, name, LoadMode::Additive});
        return true;
    }
    unloadNow(name);
    return true;
}

std::vector<std::string> SceneManager::loadedScenes() const {
    return loaded_;
}

bool SceneManager::isLoaded(std::string_view name) const {
    return std::find(loaded_.begin(), loaded_.end(), name) != loaded_.end();
}

bool SceneManager::setActiveScene(const std::string& name) {
    if (!isLoaded(name)) return false;
    world_.setActiveScene(name);
    return true;
}

void SceneManager::runBuilder(SceneBuild& build) {
    world_.setBuildTarget(build.name_, build.load_);
    // A throw is logged and swallowed, so the build target is cleared on either path and the load
    // goes on with the objects and steps made so far.
    try {
        builders_.at(build.name_)(build);
    } catch (const std::exception& e) {
        Log::error("Scene '" + build.name_ + "': builder failed: " + e.what());
    } catch (...) {
        Log::error("Scene '" + build.name_ + "': builder failed: unknown exception");
    }
    world_.clearBuildTarget();
}

void SceneManager::runStep(SceneBuild& build, std::size_t index) {
    world_.setBuildTarget(build.name_, build.load_);
    try {
        build.steps_[index]();
    } catch (const std::exception& e) {
        Log::error("Scene '" + build.name_ + "': load step failed: " + e.what());
    } catch (...) {
        Log::error("Scene '" + build.name_ + "': load step failed: unknown exception");
    }
    world_.clearBuildTarget();
}

void SceneManager::unloadAllNow() {
    world_.destroyAllButPersistent();
    // loaded_ is emptied before the first notification, so a listener told about one scene does
    // not find the others still listed as loaded.
    auto gone = std::move(loaded_);
    loaded_.clear();
    for (const auto& s : gone) notify(sceneUnloaded, "sceneUnloaded", s);
}

void SceneManager::activate(const SceneBuild& build, LoadMode mode) {
    const std::string name = build.name_;
    // An additive load becomes active only when it has nothing to sit beside: no active scene or
    // no loaded one.
    if (mode == LoadMode::Single || world_.activeScene().empty() || loaded_.empty())
        world_.setActiveScene(name);
    if (!isLoaded(name)) loaded_.push_back(name);
    // Comes after the scene is listed, so awake hooks already see it as loaded; listeners run
    // last, with the objects awake.
    world_.activatePending(build.load_);
    notify(sceneLoaded, "sceneLoaded", name);
}

void SceneManager::loadNow(const std::string& name, LoadMode mode) {
    busy_ = true;
    // Here the old scenes go before the builder runs; advance() keeps them until its last unit.
    if (mode == LoadMode::Single) unloadAllNow();
    SceneBuild build(world_, name);
    runBuilder(build);
    for (std::size_t i = 0; i < build.steps_.size(); ++i) runStep(build, i);
    activate(build, mode);
    busy_ = false;
    if (!inFrame_ && !draining_) drainQueue();
}

void SceneManager::unloadNow(const std::string& name) {
    // The teardown hooks may ask for loads; they must wait until the scene's
    // objects are gone.
    const bool wasBusy = std::exchange(busy_, true);
    world_.destroyScene(name);
    std::erase(loaded_, name);
    // With A, B and C loaded and A active, unloading A makes B active; unloading the last scene
    // leaves the active name empty.
    if (world_.activeScene() == name)
        world_.setActiveScene(loaded_.empty() ? std::string() : loaded_.front());
    notify(sceneUnloaded, "sceneUnloaded", name);
    busy_ = wasBusy;
    if (!busy_ && !inFrame_ && !draining_) drainQueue();
}

void SceneManager::drainQueue() {
    // In a frame, requests made while these run wait for the next frame's
    // drain. Outside a frame they run next, after the ones already queued.
    draining_ = true;
    do {
        // Moving the batch out lets running loads append to queue_ without disturbing the loop
        // below.
        auto requests = std::move(queue_);
        queue_.clear();
        for (auto& r : requests) {
            // Unloads are checked again because an earlier request in the batch, such as a single
            // load, may already have removed the scene.
            if (r.kind == Request::Kind::Load)
                loadNow(r.scene, r.mode);
            else if (isLoaded(r.scene))
                unloadNow(r.scene);
        }
    } while (!inFrame_ && !queue_.empty());
    draining_ = false;
}

bool SceneManager::advance(LoadOperation& op) {
    if (!op.started_) {
        op.started_ = true;
        op.build_.reset(new SceneBuild(world_, op.scene_));
        runBuilder(*op.build_);
    } else if (op.nextStep_ < op.build_->steps_.size()) {
        runStep(*op.build_, op.nextStep_++);
    } else {
        if (op.mode_ == LoadMode::Single) unloadAllNow();
        activate(*op.build_, op.mode_);
        op.build_.reset();
        op.progress_ = 1;
        op.done_ = true;
        return true;
    }
    // The two extra units are the builder and the activation: with two steps, progress reads 0.25,
    // 0.5, 0.75, then 1.
    const float units = static_cast<float>(op.build_->steps_.size() + 2);
    op.progress_ = static_cast<float>(1 + op.nextStep_) / units;
    return false;
}

void SceneManager::endOfFrame() {
    drainQueue();
    // A copy, since hooks and listeners may call loadSceneAsync() and grow async_; such operations
    // get their first unit at a later frame end.
    auto ops = async_;
    for (auto& op : ops)
        if (!op->done_) advance(*op);
    std::erase_if(async_, [](auto& op) { return op->done_; });
}

}  // namespace engine
