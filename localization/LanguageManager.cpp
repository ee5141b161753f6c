/*
 * Ties a language drop-down to the stored setting and the text table. Waking finds the drop-down
 * and its caption, enabling subscribes to its changes, and both enabling and starting bring the
 * display in line with the setting. A pick travels the other way: from the caption to the table,
 * then to the saved setting.
 */
#include "localization/LanguageManager.h"

#include <algorithm>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "localization/GameInit.h"
#include "localization/TextLocalization.h"

void LanguageManager::awake() {
    if (!dropdown) dropdown = gameObject().getComponent<engine::Dropdown>();
    engine::Dropdown* d = dropdown.get();
    if (!d) {
        engine::Log::warning("LanguageManager on " + name() + " has no language drop-down");
        return;
    }
    if (d->options.empty()) d->addOptions({std::begin(kLanguages), std::end(kLanguages)});
    if (!language) language = d->captionText;
}

void LanguageManager::onEnable() {
    if (engine::Dropdown* d = dropdown.get())
        subscriptions_.add(d->onValueChanged.subscribe([this](int) { NotifyLanguageSelected(); }));
    initLanguage();
}

void LanguageManager::start() {
    initLanguage();
}

void LanguageManager::onDisable() {
    subscriptions_.clear();
}

// A stored name is only displayed here; the table is loaded and a language selected only when
// nothing is stored. The call from start therefore finds the default that onEnable stored and
// merely shows it again.
void LanguageManager::initLanguage() {
    engine::Settings& settings = engine::Settings::instance();
    lng = settings.getString(GameInit::kLanguageKey);
    if (!lng.empty()) {
        showOnDropdown(lng);
        return;
    }
    showOnDropdown(GameInit::kDefaultLanguage);
    settings.setString(GameInit::kLanguageKey, GameInit::kDefaultLanguage);
    const std::string stored = settings.getString(GameInit::kLanguageKey);
    engine::Log::info("LANGUE :" + stored);
    TextLocalization::Init();
    TextLocalization::SelectLanguage(stored);
}

void LanguageManager::NotifyLanguageSelected() {
    engine::Text* label = language.get();
    if (!label) {
        engine::Log::warning("LanguageManager on " + name() + " has no language label");
        return;
    }
    const std::string chosen = label->text();
    // The caption's text decides, not the index the event carries. kShortCodes is read at the
    // matching index, so both arrays must keep the same order.
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        if (chosen == kLanguages[i]) {
            TextLocalization::SelectLanguage(kLanguages[i]);
            engine::Log::info(kShortCodes[i]);
            break;
        }
    }
    engine::Settings& settings = engine::Settings::instance();
    settings.setString(GameInit::kLanguageKey, chosen);
    settings.save();
}

void LanguageManager::showOnDropdown(const std::string& name) {
    // The drop-down reports changes of its value only: its value must be the
    // shown language's, or picking the option it still holds would do nothing.
    if (engine::Dropdown* d = dropdown.get()) {
        // With the options taken from kLanguages, "Malagasy" gives value 2. A name that is not an
        // option leaves the value alone, yet the caption is still set below.
        auto it = std::find(d->options.begin(), d->options.end(), name);
        if (it != d->options.end())
            d->setValueWithoutNotify(static_cast<int>(it - d->options.begin()));
    }
    if (engine::Text* label = language.get()) label->setText(name);
}
