#pragma once
// A running engine with one full-screen canvas at the reference size (one
// reference unit = one pixel, y up) and a pointer router over it.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/PointerRouter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        engine::Screen::set(1920, 1080);
        canvas = &engine::GameObject::create("Canvas");
        canvas->addComponent<engine::RectTransform>().stretch();
        canvas->addComponent<engine::Canvas>();
    }

    // An element centred at (x, y) (screen pixels, y up) of size w x h, under parent.
    engine::GameObject& box(const std::string& name, float x, float y, float w, float h,
                            engine::GameObject* parent = nullptr, bool raycast = true) {
        engine::GameObject& o = engine::GameObject::create(name, parent ? parent : canvas);
        auto& rt = o.addComponent<engine::RectTransform>();
        if (!parent)
            rt.place({0, 0}, {x, y}, {w, h});
        else
            rt.place({0.5f, 0.5f}, {x, y}, {w, h});
        o.addComponent<engine::Image>().raycastTarget = raycast;
        return o;
    }
    void frame(double dt = 1.0 / 60.0) {
        eng.runFrame(dt);
        engine::UiSystem::layout(eng.world());
    }
    void click(engine::Vec2 p) {
        router.pointerDown(0, p);
        router.pointerUp(0, p);
    }

    engine::Engine eng;
    engine::GameObject* canvas = nullptr;
    engine::PointerRouter router{eng.world()};
};
