// "start" (the boot) and "main" (the splash).
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "setup/LoadScene.h"
#include "setup/MenuLoader.h"
#include "startup/GamePreparator.h"
#include "startup/WebRegister.h"

using namespace engine;

namespace {

void emblem(GameObject& parent, float size, float y) {
    GameObject& o = uikit::element("Emblem", parent, (menukit::kScreenW - size) / 2, y, size, size);
    auto& img = o.addComponent<Image>();
    img.sprite = "emblem";
    img.preserveAspect = true;
    img.raycastTarget = false;
}

}  // namespace

void buildStartScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    // No music here: the boot is over in a few frames, and the splash starts it.
    GameObject& canvas = *menukit::sceneRoot("start", false).canvas;
    emblem(canvas, 200, 320);
    menukit::text("Title", canvas, 0, 560, menukit::kScreenW, 120, "GAME_TITLE", 88, p.text, true,
                  TextAnchor::MiddleCenter);
    menukit::text("Preparing", canvas, 0, 700, menukit::kScreenW, 64, "START_PREPARING", 40,
                  p.mutedText, false, TextAnchor::MiddleCenter);
    // Written by the boot as it goes.
    Text& status = uikit::label("Status", canvas, 0, 780, menukit::kScreenW, 56, "", 32,
                                p.mutedText, false, TextAnchor::MiddleCenter);

    GameObject& boot = GameObject::create("Boot", &canvas);
    boot.addComponent<GamePreparator>().statusText = &status;

    // The loader and the preparation tasks on one object, which the loader
    // keeps across scene changes: the menus' scene changes wait for these
    // tasks, so they must outlive the start scene. More tasks (the device
    // report, the quality choice, the log upload) go on this object as they
    // are added. The start watchdog (TimeToLive) belongs in this scene too,
    // once it exists.
    GameObject& loader = GameObject::create("Loader");
    loader.addComponent<WebRegister>();
    loader.addComponent<LoadScene>();
}

void buildSplashScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    GameObject& canvas = *menukit::sceneRoot("main").canvas;
    emblem(canvas, 320, 170);
    menukit::text("Title", canvas, 0, 520, menukit::kScreenW, 160, "GAME_TITLE", 128, p.text, true,
                  TextAnchor::MiddleCenter);
    menukit::text("Tagline", canvas, 360, 690, 1200, 120, "GAME_TAGLINE", 40, p.mutedText, false,
                  TextAnchor::MiddleCenter);
    Text& progress = uikit::label("Progress", canvas, 0, 920, menukit::kScreenW, 56, "", 32,
                                  p.mutedText, false, TextAnchor::MiddleCenter);
    canvas.addComponent<MenuLoader>().progress = &progress;
}

void registerMenuScenes(SceneManager& scenes) {
    FirstFrameLog::markStart();
    scenes.registerScene("start", buildStartScene);
    scenes.registerScene(GamePreparator::MAIN_SCENE, buildSplashScene);
    scenes.registerScene(LoadScene::SCENE_HOME, buildMenuScene);
    scenes.registerScene(LoadScene::SCENE_OTPTIONS, buildOptionsScene);
    scenes.registerScene(LoadScene::SCENE_INFOS, buildInfosScene);
    scenes.registerScene(LoadScene::SCENE_RULES, buildRulesScene);
}
