/*
 * Each handler asks a LoadScene for one fixed scene; callOptions() alone depends on the reference
 * that awake() looked up, the others go through the shared instance.
 */
#include "setup/SceneButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void SceneLoaderButton::awake() {
    loader = scenes().findComponent<LoadScene>();
}

void CallHome::callHome() {
    LoadScene::instance().callScene(LoadScene::SCENE_HOME);
}

void CallLauncher::callLauncher() {
    LoadScene::instance().callScene(LoadScene::SCENE_LAUNCHER);
}

void CallOptions::callOptions() {
    // The reference is resolved at the press, so a loader freed since waking also ends in the
    // warning.
    if (LoadScene* found = loader.get()) {
        found->callScene(LoadScene::SCENE_OTPTIONS);
        return;
    }
    engine::Log::warning("CallOptions on " + name() + ": no scene loader was found in the scene");
}

void CallInfos::callInfos() {
    LoadScene::instance().callScene(LoadScene::SCENE_INFOS);
}

void CallLobby::callLobby() {
    LoadScene::instance().callScene(LoadScene::SCENE_LOBBY);
}

void CallRules::callRules() {
    LoadScene::instance().callScene(LoadScene::SCENE_RULES);
}
