#pragma once
// The options screen's two volume sliders and their stored positions. Each
// time it is enabled the sliders show the stored volumes; a volume never
// stored is shown, and stored, as 0.5. Moving a slider stores its value and
// commits the settings file.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

class OptionVolumeManager : public engine::CloneableComponent<OptionVolumeManager> {
public:
    engine::Ref<engine::Slider> musicSlider;  // 0 to 1
    engine::Ref<engine::Slider> soundSlider;

    void initOption();
    // Bound to the sliders' changes.
    void setMusivVolume();
    void setSoundVolume();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::SubscriptionSet bindings_;
};
