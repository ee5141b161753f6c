// "start" (the boot) and "main" (the splash).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "setup/LoadScene.h"
#include "setup/MenuLoader.h"
#include "startup/AutoQualitySettings.h"
#include "startup/FileLogger.h"
#include "startup/GamePreparator.h"
#include "startup/SystemInspector.h"
#include "startup/TimeToLive.h"
#include "startup/WebRegister.h"

using namespace engine;

namespace {

// Fills over the splash's display time, so that the wait reads as progress.
class SplashBar : public CloneableComponent<SplashBar> {
public:
    Ref<RectTransform> fill;
    float seconds = 2.5f;

protected:
    void start() override { from_ = time().unscaledTime(); }
    void update() override {
        if (RectTransform* f = fill.get())
            f->anchorMax.x =
                static_cast<float>(std::clamp((time().unscaledTime() - from_) / seconds, 0.0, 1.0));
    }

private:
    double from_ = 0;
};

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
    GameObject& canvas = *menukit::sceneRoot("start", true).canvas;
    emblem(canvas, 200, 320);
    menukit::text("Title", canvas, 0, 560, menukit::kScreenW, 120, "GAME_TITLE", 88, p.text, true,
                  TextAnchor::MiddleCenter);
    menukit::text("Preparing", canvas, 0, 700, menukit::kScreenW, 64, "START_PREPARING", 40,
                  p.mutedText, false, TextAnchor::MiddleCenter);
    // Written by the boot as it goes.
    Text& status = uikit::label("Status", canvas, 0, 780, menukit::kScreenW, 56, "", 32,
                                p.mutedText, false, TextAnchor::MiddleCenter);

    // The loader and the preparation tasks on one object, which the loader
    // keeps across scene changes: the menus' scene changes wait for these
    // tasks, so they must outlive the start scene.
    //
    // The logger first, so that it is the instance before anything logs; the
    // quality choice then wakes and may write "Memory too small", which the
    // logger reads as part of the previous log when it starts. The services'
    // addresses are stored settings (empty unless set): without them the
    // device report and the log upload are skipped, logged, and done.
    GameObject& loader = GameObject::create("Loader");
    loader.addComponent<FileLogger>();
    loader.addComponent<SystemInspector>();
    loader.addComponent<AutoQualitySettings>().status = &status;
    loader.addComponent<WebRegister>();
    loader.addComponent<LoadScene>();

    GameObject& boot = GameObject::create("Boot", &canvas);
    boot.addComponent<GamePreparator>().statusText = &status;
    // Goes with this scene: a start that reaches "main" in time writes nothing.
    boot.addComponent<TimeToLive>();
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
    GameObject& track = uikit::element("Bar", canvas, (menukit::kScreenW - 640) / 2, 880, 640, 12);
    uikit::panel(track, p.control, 6).raycastTarget = false;
    GameObject& fill = GameObject::create("Fill", &track);
    auto& fillRt = fill.addComponent<RectTransform>();
    fillRt.stretch();
    fillRt.anchorMax.x = 0;
    uikit::panel(fill, p.accent, 6).raycastTarget = false;
    Text& progress = uikit::label("Progress", canvas, 0, 910, menukit::kScreenW, 56, "", 32,
                                  p.mutedText, false, TextAnchor::MiddleCenter);
    auto& loader = canvas.addComponent<MenuLoader>();
    loader.progress = &progress;
    auto& bar = canvas.addComponent<SplashBar>();
    bar.fill = &fillRt;
    bar.seconds = loader.displayTime;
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
