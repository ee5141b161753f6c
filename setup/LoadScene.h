#pragma once
// The scene loader of the menus, one for the whole run: its object survives
// scene changes. callScene(name) shows the blank page, waits until every
// start-up task found when the loader woke reports done, then loads the scene
// as the only one, writing the progress into `status`.
//
// instance() is the loader that woke last; when there is none (or it is
// being destroyed), it makes one on a new object (without status line or
// pages). A second loader in a later
// scene takes over when it wakes. Each callScene runs on its own; nothing
// stops a second request while one runs.
//
// A task whose object is gone no longer holds scene changes: the start
// scene's tasks go with it, and one freed before it reported done would
// otherwise keep the menus from ever changing scene.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "startup/PreparationTask.h"

class LoadScene : public engine::CloneableComponent<LoadScene> {
public:
    static constexpr const char* SCENE_HOME = "Menu";
    static constexpr const char* SCENE_OTPTIONS = "Options";
    static constexpr const char* SCENE_INFOS = "Infos";
    static constexpr const char* SCENE_LAUNCHER = "Launcher";
    static constexpr const char* SCENE_RULES = "Rules";
    static constexpr const char* SCENE_LOBBY = "OnlineLobby";

    std::vector<engine::Ref<PreparationTask>> tasks;  // found when the loader wakes
    engine::Ref<engine::Text> status;                 // progress line, optional
    // Pages, optional: components that are ScenePages (see ScenePage.h).
    // blankPage shows while a scene loads; the other two are kept for the
    // scenes that set them.
    engine::Ref<engine::Component> splashPage;
    engine::Ref<engine::Component> blankPage;
    engine::Ref<engine::Component> interPage;

    static LoadScene& instance();
    void callScene(const std::string& sceneName);

    // Every task done, or gone.
    bool tasksDone() const;

protected:
    void awake() override;

private:
    engine::Task changeScene(std::string sceneName);
    static engine::Ref<LoadScene> _instance;
};
