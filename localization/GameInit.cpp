/*
 * Settles on a non-empty language name, writing the default back and saving it when nothing is
 * stored, then has the tables loaded before that language is selected from them.
 */
#include "localization/GameInit.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "localization/TextLocalization.h"

void GameInit::onEnable() {
    engine::Settings& settings = engine::Settings::instance();
    std::string language = settings.getString(kLanguageKey);
    if (language.empty()) {
        language = kDefaultLanguage;
        settings.setString(kLanguageKey, language);
        settings.save();
        engine::Log::info("Init language");
    } else {
        engine::Log::info("LANGUE :" + language);
    }
    TextLocalization::Init();
    TextLocalization::SelectLanguage(language);
}
