#include "audio/OptionVolumeManager.h"

#include "audio/VolumeKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace {
constexpr float kFirstVolume = 0.5f;

void store(const char* key, const engine::Ref<engine::Slider>& slider) {
    engine::Slider* s = slider.get();
    if (!s) return;
    auto& settings = engine::Settings::instance();
    settings.setFloat(key, s->value());
    settings.save();
}

// Shows the stored value; true when there was none and the slider shows the
// first-run volume instead.
bool show(const char* key, const engine::Ref<engine::Slider>& slider) {
    engine::Slider* s = slider.get();
    if (!s) return false;
    auto& settings = engine::Settings::instance();
    const bool stored = settings.hasKey(key);
    // The slider's own range check keeps a hand-edited 7 from showing as 7.
    s->setValueWithoutNotify(stored ? settings.getFloat(key, kFirstVolume) : kFirstVolume);
    return !stored;
}
}  // namespace

void OptionVolumeManager::onEnable() {
    initOption();
    // After the first showing, so that showing the stored values does not
    // write them back.
    if (engine::Slider* s = musicSlider.get())
        bindings_.add(s->onValueChanged.subscribe([this](float) { setMusivVolume(); }));
    if (engine::Slider* s = soundSlider.get())
        bindings_.add(s->onValueChanged.subscribe([this](float) { setSoundVolume(); }));
}

void OptionVolumeManager::onDisable() {
    bindings_.clear();
}

void OptionVolumeManager::initOption() {
    if (!musicSlider || !soundSlider)
        engine::Log::warning("OptionVolumeManager on '" + name() + "' lacks a volume slider");
    if (show(kMusicVolumeKey, musicSlider)) setMusivVolume();
    if (show(kSoundVolumeKey, soundSlider)) setSoundVolume();
}

void OptionVolumeManager::setMusivVolume() {
    store(kMusicVolumeKey, musicSlider);
}

void OptionVolumeManager::setSoundVolume() {
    store(kSoundVolumeKey, soundSlider);
}
