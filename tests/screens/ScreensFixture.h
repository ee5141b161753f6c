#pragma once
// A running engine with a full-screen canvas at the reference size (one unit
// is one pixel, y up), keys fed the way the platform feeds them (queued
// between frames, applied as the frame begins) and a pointer router.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"

class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture() {
        engine::Screen::set(1920, 1080);
        engine::Input::instance().reset();
        keys_ = eng.hooks.beforeFrame.subscribe([] { engine::Input::instance().beginFrame(); });
        canvas = &engine::GameObject::create("Canvas");
        canvas->addComponent<engine::RectTransform>().stretch();
        canvas->addComponent<engine::Canvas>();
    }
    ~ScreensFixture() override { engine::Input::instance().reset(); }

    // A full-screen element with a picture under parent (the canvas by default).
    engine::GameObject& panel(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = engine::GameObject::create(name, parent ? parent : canvas);
        o.addComponent<engine::RectTransform>().stretch();
        o.addComponent<engine::Image>();
        return o;
    }
    // A fixed-size element centred at (x, y) of its parent's rectangle.
    engine::GameObject& box(const std::string& name, engine::GameObject& parent, float x, float y,
                            float w, float h) {
        engine::GameObject& o = engine::GameObject::create(name, &parent);
        o.addComponent<engine::RectTransform>().place({0, 0}, {x, y}, {w, h});
        o.addComponent<engine::Image>();
        return o;
    }

    // A manager with one page per name (and a child that is not a page
    // between them), started by one frame.
    UIScreenManager& pages(const std::vector<std::string>& names, int defaultPage) {
        engine::GameObject& root = panel("Screens");
        root.getComponent<engine::Image>()->raycastTarget = false;
        auto& m = root.addComponent<UIScreenManager>();
        m.defaultPage = defaultPage;
        for (std::size_t k = 0; k < names.size(); ++k) {
            panel(names[k], &root).addComponent<UIScreen>();
            if (k == 0) panel("Decoration", &root);
        }
        frame();
        return m;
    }
    // Indices of the manager's pages whose objects are active.
    static std::vector<int> activePages(const UIScreenManager& m) {
        std::vector<int> out;
        for (std::size_t k = 0; k < m.screens.size(); ++k)
            if (m.screens[k] && m.screens[k]->gameObject().activeSelf())
                out.push_back(static_cast<int>(k));
        return out;
    }

    void frame(double dt = 1.0 / 60.0) {
        eng.runFrame(dt);
        engine::UiSystem::layout(eng.world());
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Key changes reach the next frame, as real key events do.
    void keyDown(engine::Key k) { engine::Input::instance().queueKey(k, true); }
    void keyUp(engine::Key k) { engine::Input::instance().queueKey(k, false); }

    engine::Vec2 centre(const engine::GameObject& o) {
        engine::Vec2 k[4];
        o.getComponent<engine::RectTransform>()->worldCorners(k);
        return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
    }
    void click(engine::Vec2 p) {
        router.pointerDown(0, p);
        router.pointerUp(0, p);
    }
    void click(const engine::GameObject& o) { click(centre(o)); }

    engine::Engine eng;
    engine::GameObject* canvas = nullptr;
    engine::PointerRouter router{eng.world()};

private:
    engine::Subscription keys_;
};
