#pragma once
// Puts the stored language in force when a scene opens: placed in every
// scene, it loads the tables (once per process) and selects the language
// stored under "Langue" each time it is enabled, storing "Français" on the
// first run.
#include "engine/core/Component.h"

class GameInit : public engine::CloneableComponent<GameInit> {
public:
    static constexpr const char* kLanguageKey = "Langue";
    static constexpr const char* kDefaultLanguage = "Français";

protected:
    void onEnable() override;
};
