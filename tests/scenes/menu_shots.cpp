// menu_shots FOLDER: draws every page of the menu scenes in each language,
// headless, and saves them as FOLDER/<language>-<scene>-<page>.png, for
// looking the screens over by eye. Not a test: it checks nothing.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/input/Input.h"
#include "engine/storage/Settings.h"
#include "localization/TextLocalization.h"
#include "scenes/RulesPager.h"
#include "scenes/SceneRegistry.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "startup/BugReport.h"
#include "startup/CallToActionManager.h"
#include "tests/scenes/ShotsStart.h"

namespace fs = std::filesystem;
using namespace engine;

// Each language gets its own Engine and Platform, while the settings file is shared by all three
// rounds. The exit status is 2 without a folder and 1 when the platform cannot attach; a picture
// that cannot be saved is only reported on stderr, and the run goes on.
int main(int argc, char** argv) {
    const std::optional<fs::path> folder = startShots(argc, argv);
    if (!folder) return 2;
    const fs::path& out = *folder;
    const fs::path settings = out / "settings.json";
    const fs::path assets(QUILLON_ASSETS);
    for (const char* language : {"Français", "English", "Malagasy"}) {
        Engine eng;
        PlatformOptions o;
        o.headless = true;
        o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / "SIMPLEWOOD"};
        Platform platform(o);
        if (!platform.attach(eng)) return 1;
        registerScenes(eng.scenes());
        // Stored before the first scene is loaded, so that each scene of this round is built with
        // the language already set.
        Settings::instance().setString("Langue", language);
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) eng.runFrame(1.0 / 60.0);
        };
        // Puts the language in front of the name: "Infos-2" in the English round becomes
        // English-Infos-2.png.
        auto save = [&](const std::string& name) {
            const fs::path file = out / (std::string(language) + "-" + name + ".png");
            if (!platform.saveScreenshot(file.string()))
                std::fprintf(stderr, "not saved: %s\n", file.c_str());
        };
        // The start scene moves on by itself, so its picture is taken after a single frame instead
        // of the usual 30.
        eng.scenes().loadScene("start");
        frames(1);
        save("start");
        for (const char* scene : {"main", "Menu", "Options", "Infos", "Rules"}) {
            eng.scenes().loadScene(scene);
            frames(30);
            save(scene);
            auto* m = eng.world().findComponent<UIScreenManager>();
            // The first page is already saved as "Infos"; k = 1 and 2 turn the page and give
            // "Infos-2" and "Infos-3".
            if (std::string(scene) == "Infos" && m)
                for (int k = 1; k < 3; ++k) {
                    m->NextPage();
                    frames(30);
                    save(std::string(scene) + "-" + std::to_string(k + 1));
                }
            // Only a scene with a pager enters here. With a slideCount() of 4 the loop turns three
            // times and saves the suffixes -2 to -4, the first slide being the plain picture
            // above.
            if (auto* r = eng.world().findComponent<RulesPager>())
                for (int k = 1; k < r->slideCount(); ++k) {
                    r->Next();
                    frames(20);
                    save(std::string(scene) + "-" + std::to_string(k + 1));
                }
        }
        // The bug report after a send without a summary, the set-up scene and
        // its profiles page, and the rating prompt of a sixth launch.
        eng.scenes().loadScene("Infos");
        frames(5);
        if (auto* m = eng.world().findComponent<UIScreenManager>()) {
            m->EnableScreen("Bug report");
            frames(30);
            if (auto* r = eng.world().findComponent<BugReport>()) r->commandSend();
            frames(5);
            save("Infos-bug-report");
        }
        eng.scenes().loadScene("Launcher");
        frames(30);
        save("Launcher");
        if (auto* m = eng.world().findComponent<UIScreenManager>()) {
            m->EnableScreen("Profiles");
            frames(30);
            save("Launcher-profiles");
        }
        // The marker has to go before Menu is loaded, so that this load counts as a new launch:
        // with 5 stored, it is the sixth.
        if (GameObject* counted = eng.world().find("Launch counted", true)) counted->destroy();
        Settings::instance().setInt(CallToActionManager::LAUNCH_COUNT_KEY, 5);
        eng.scenes().loadScene("Menu");
        frames(30);
        save("Menu-rating");
        // Marker and count are reset once more, so that the quit picture below is not taken with
        // the rating prompt up.
        if (GameObject* counted = eng.world().find("Launch counted", true)) counted->destroy();
        Settings::instance().setInt(CallToActionManager::LAUNCH_COUNT_KEY, 0);

        eng.scenes().loadScene("Menu");
        frames(5);
        // Press and release go into separate frames, as a page acts on the release seen in its own
        // frame; the 30 frames after it let the dialog settle.
        Input::instance().queueKey(Key::Escape, true);
        frames(1);
        Input::instance().queueKey(Key::Escape, false);
        frames(30);
        save("Menu-quit");
        platform.detach(eng);
        // The localization state is static and outlives this round's Engine, so it is cleared
        // before the next language.
        TextLocalization::Reset();
    }
    fs::remove(settings);
    return 0;
}
