#pragma once
// The language selector of the options screen.
//
// `language` is the caption of `dropdown`; picking an option selects the
// language named by the caption and stores it under "Langue". On start and on
// every enable the caption shows the stored language, and the drop-down's
// value follows it, so that picking any other option is a change the
// drop-down reports.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

class LanguageManager : public engine::CloneableComponent<LanguageManager> {
public:
    // Shows the selected language's name; the drop-down's caption.
    engine::Ref<engine::Text> language;
    // The stored language name read at the last initialisation.
    std::string lng;
    // Whose change of value calls NotifyLanguageSelected; the one on this
    // object when unset. Given the three language names when it has no
    // options.
    engine::Ref<engine::Dropdown> dropdown;

    static constexpr const char* kLanguages[] = {"Français", "English", "Malagasy"};
    static constexpr const char* kShortCodes[] = {"Fr", "En", "Mg"};

    void initLanguage();
    void NotifyLanguageSelected();

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void showOnDropdown(const std::string& name);
    engine::SubscriptionSet subscriptions_;
};
