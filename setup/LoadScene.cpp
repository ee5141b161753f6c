/*
 * Runs scene changes as tasks on an object that outlives the scenes, so a change can carry on
 * after the scene that asked for it is gone. Waking registers the loader and collects the start-up
 * tasks; each request then polls those tasks before it starts the load.
 */
#include "setup/LoadScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "setup/ScenePage.h"
#include "startup/Percent.h"

engine::Ref<LoadScene> LoadScene::_instance;

LoadScene& LoadScene::instance() {
    // A loader destroyed in this frame is freed only at its end, and every
    // task started on it meanwhile is dropped: it counts as gone already.
    if (LoadScene* loader = _instance.get();
        loader && !loader->destroyRequested() && !loader->gameObject().destroyRequested())
        return *loader;
    // Waking registers the new loader.
    return engine::GameObject::create("LoadScene").addComponent<LoadScene>();
}

void LoadScene::awake() {
    _instance = this;
    gameObject().dontDestroyOnLoad();
    tasks.clear();
    for (PreparationTask* task : scenes().findComponents<PreparationTask>()) tasks.push_back(task);
}

// An empty list counts as done, so a loader that found no tasks loads at once.
bool LoadScene::tasksDone() const {
    for (const engine::Ref<PreparationTask>& task : tasks) {
        const PreparationTask* t = task.get();
        if (t && !t->isDone()) return false;
    }
    return true;
}

void LoadScene::callScene(const std::string& sceneName) {
    showScenePage(blankPage, "blankPage");
    startTask(changeScene(sceneName));
}

// The name is taken by value because the task outlives the call that started it, and a reference
// could dangle by the time the load begins.
engine::Task LoadScene::changeScene(std::string sceneName) {
    co_await engine::until([this] { return tasksDone(); });
    const auto load = scenes().loadSceneAsync(sceneName, engine::LoadMode::Single);
    while (!load->isDone()) {
        // The reference is resolved again each frame, since the text may vanish while scenes
        // change.
        if (engine::Text* line = status.get())
            line->setText("Loading " + wholePercent(load->progress()));
        co_await engine::nextFrame();
    }
    if (engine::Text* line = status.get()) line->setText("");
    showScenePage(blankPage, "blankPage");
}
