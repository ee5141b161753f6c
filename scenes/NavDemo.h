#pragma once
// The developer scene "navdemo": a menu of two pages (a home page and an
// options page with the music and sound sliders), the generic dialog asking
// whether to quit, the menu music and the interface sounds, wired the way the
// menu scenes wire them. Its log lines ("navdemo: ...") are for tools and
// tests.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace engine {
class GameObject;
class Slider;
class Text;
}  // namespace engine

// Lays out its active children side by side, centred, so that a row of
// dialog buttons stays centred whichever of them a question shows.
class CentredRow : public engine::CloneableComponent<CentredRow> {
public:
    float spacing = 40.0f;

protected:
    void lateUpdate() override;
};

// Shows a slider's value as a percentage.
class SliderPercent : public engine::CloneableComponent<SliderPercent> {
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> label;

protected:
    void lateUpdate() override;
};

void buildNavDemo(engine::SceneBuild& scene);
