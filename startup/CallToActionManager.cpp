/*
 * Decides from one stored number whether the prompt appears, then counts the launch. The buttons
 * overwrite that number, which awake() reads again at the next launch.
 */
#include "startup/CallToActionManager.h"

#include "engine/core/Log.h"
#include "engine/net/WebBrowser.h"
#include "engine/storage/Settings.h"

void CallToActionManager::awake() {
    engine::Settings& settings = engine::Settings::instance();
    if (std::string stored = settings.getString(RATING_URL_KEY); !stored.empty())
        url = std::move(stored);
    count = settings.hasKey(LAUNCH_COUNT_KEY) ? settings.getInt(LAUNCH_COUNT_KEY) : 0;
    // Tested before this launch is counted: launches one to five read 0 to 4, the sixth reads 5.
    if (count >= SHOW_FROM) {
        if (engine::GameObject* dialog = CallDialog.get())
            dialog->setActive(true);
        else
            engine::Log::warning("CallToActionManager on " + name() + ": no CallDialog to show");
    }
    // Stops at the largest count rather than wrapping round to a negative one.
    count = settings.increment(LAUNCH_COUNT_KEY);
    settings.save();
}

void CallToActionManager::hideDialog() {
    if (engine::GameObject* dialog = CallDialog.get()) dialog->setActive(false);
}

void CallToActionManager::storeCount(std::int32_t value) {
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt(LAUNCH_COUNT_KEY, value);
    settings.save();
}

void CallToActionManager::postpone() {
    hideDialog();
    // Overwrites the count awake() already raised: the next launch reads -10, the fifteenth 4, and
    // the one after it 5, which prompts again.
    storeCount(LATER_COUNT);
}

void CallToActionManager::rate() {
    hideDialog();
    // Stored before url is checked, so the prompt is put off even when there is no page to open.
    storeCount(RATED_COUNT);
    if (url.empty()) {
        engine::Log::info("CallToActionManager: no rating page is set (" +
                          std::string(RATING_URL_KEY) + ")");
        return;
    }
    engine::WebBrowser::open(url);
}
