#pragma once
// The menu scenes on the real platform backend, headless, with frames run by
// hand (1/60 s each unless told) and the pointer and keys fed as a player
// would: a click is a press and a release at the centre of an object, a key
// goes down in one frame and up in the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"
#include "engine/ui/RectTransform.h"
#include "localization/TextLocalization.h"
#include "scenes/SceneRegistry.h"

class MenuFixture : public ::testing::Test {
protected:
    // The settings and the data folder (games, the game in progress) are this
    // process's own: the suite runs other game tests at the same time, and a
    // game in progress one of them leaves in a shared folder would be offered
    // on the home menu here.
    MenuFixture()
        : settingsFile(std::filesystem::temp_directory_path() /
                       ("menus-" + std::to_string(::getpid()) + ".json")),
          dataFolder(std::filesystem::temp_directory_path() /
                     ("menus-data-" + std::to_string(::getpid()))) {
        namespace fs = std::filesystem;
        fs::remove(settingsFile);
        fs::remove_all(dataFolder);
        engine::Settings::useFile(settingsFile);
        engine::StorageFolders::setDataDir(dataFolder);
        engine::Resources::setRoot(QUILLON_ASSETS);
        TextLocalization::Reset();
        engine::Input::instance().reset();
        engine::PlatformOptions o;
        o.headless = true;
        const fs::path assets(QUILLON_ASSETS);
        o.spriteFolders = {assets / "ui", assets / "themes", assets / "themes" / "SIMPLEWOOD"};
        platform = std::make_unique<engine::Platform>(o);
        EXPECT_TRUE(platform->attach(eng));
        registerScenes(eng.scenes());
    }
    ~MenuFixture() override {
        platform->detach(eng);
        engine::Input::instance().reset();
        TextLocalization::Reset();
        std::filesystem::remove(settingsFile);
        std::filesystem::remove_all(dataFolder);
        engine::StorageFolders::setDataDir({});
    }

    // Loads the scene as the only one and lets it start.
    void open(const std::string& scene) {
        eng.scenes().loadScene(scene);
        frames(2);
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) eng.runFrame(dt);
    }
    // Runs frames until `done` holds; false when it never did.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            eng.runFrame(1.0 / 60.0);
        }
        return done();
    }
    bool reach(const std::string& scene) {
        return runUntil([&] { return eng.scenes().activeScene() == scene; }) && (frames(2), true);
    }
    std::string scene() { return eng.scenes().activeScene(); }

    // The root of the scene just built, every label already in the stored
    // language; nothing has run a frame yet (the start would move on).
    engine::GameObject& built(const std::string& name) {
        eng.scenes().loadScene(name);
        engine::GameObject* root = eng.world().find(name, true);
        if (!root) ADD_FAILURE() << "no root object " << name;
        return root ? *root : engine::GameObject::create(name);
    }
    // Lets a scene that moves on by itself (the start, the splash) do so
    // before another one is opened.
    void settle() {
        if (scene() == "start") reach("main");
    }

    // The object at `path` under the scene's root (the canvas named after the scene).
    engine::GameObject* find(const std::string& path) {
        engine::GameObject* root = eng.world().find(scene(), true);
        return root ? root->findChild(path) : nullptr;
    }
    engine::GameObject& at(const std::string& path) {
        engine::GameObject* o = find(path);
        if (!o) ADD_FAILURE() << "no " << path << " in " << scene();
        return o ? *o : *eng.world().find(scene(), true);
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = at(path).getComponent<T>();
        if (!c) ADD_FAILURE() << path << " has no such component";
        return *c;
    }

    engine::Vec2 centre(engine::GameObject& o) {
        engine::Vec2 k[4];
        o.getComponent<engine::RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    void click(const std::string& path) { click(centre(at(path))); }
    void click(engine::Vec2 p) {
        platform->router().pointerDown(0, p);
        platform->router().pointerUp(0, p);
        frames(1);
    }
    void escape() {
        engine::Input::instance().queueKey(engine::Key::Escape, true);
        frames(1);
        engine::Input::instance().queueKey(engine::Key::Escape, false);
        frames(1);
    }

    // With QUILLON_MENU_SHOTS set to a folder, a picture of the frame there.
    void shot(const std::string& name) {
        if (const char* dir = std::getenv("QUILLON_MENU_SHOTS"))
            platform->saveScreenshot((std::filesystem::path(dir) / (name + ".png")).string());
    }

    const std::filesystem::path settingsFile;
    const std::filesystem::path dataFolder;
    engine::Engine eng;
    std::unique_ptr<engine::Platform> platform;
};
