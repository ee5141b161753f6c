#pragma once
// The developer scene "gallery": every interface widget in the menu style,
// wired to a status line and to log lines ("gallery: ...") that tools and
// tests read. New screens copy their look from here.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace engine {
class Text;
class Animator;
class Button;
class Toggle;
class Slider;
class Dropdown;
class InputField;
class ScrollRect;
}  // namespace engine

class GalleryController : public engine::Component {
public:
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Text> volumeLabel;
    engine::Ref<engine::Animator> emblem;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> animateButton;
    engine::Ref<engine::Toggle> soundToggle;
    engine::Ref<engine::Toggle> dimToggle;
    engine::Ref<engine::Slider> volume;
    engine::Ref<engine::Dropdown> language;
    engine::Ref<engine::Dropdown> region;
    engine::Ref<engine::InputField> nameField;
    engine::Ref<engine::ScrollRect> list;
    int clicks = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void report(const std::string& what);
    engine::SubscriptionSet subs_;
    int listEnd_ = 1;  // 1 at the top, -1 at the bottom, 0 between
};

void buildGallery(engine::SceneBuild& scene);
