/*
 * Binds scene names to the functions that build them, and picks the starting name by asking the
 * manager what is registered, so registerScenes has to run before defaultStartScene.
 */
#include "scenes/SceneRegistry.h"

#include "scenes/Gallery.h"
#include "scenes/GameScene.h"
#include "scenes/GameViewer.h"
#include "scenes/GamesScene.h"
#include "scenes/LauncherScene.h"
#include "scenes/MenuScenes.h"
#include "scenes/NavDemo.h"
#include "scenes/OnlineGameParts.h"
#include "scenes/OnlineLobby.h"
#include "scenes/Sandbox.h"

void registerScenes(engine::SceneManager& scenes) {
    scenes.registerScene("sandbox", buildSandbox);
    scenes.registerScene("gallery", buildGallery);
    scenes.registerScene("navdemo", buildNavDemo);
    registerGameScenes(scenes);
    scenes.registerScene("Launcher", buildLauncherScene);
    // Registers "start" among others, the name defaultStartScene prefers over "sandbox".
    registerMenuScenes(scenes);
    scenes.registerScene("OnlineLobby", buildOnlineLobby);
    scenes.registerScene(kGamesScene, buildGamesScene);
    scenes.registerScene(kViewerScene, buildViewerScene);
    sendHomeOnIdleLoss();
}

std::string defaultStartScene(const engine::SceneManager& scenes) {
    return scenes.hasScene("start") ? "start" : "sandbox";
}
