#include "startup/GamePreparator.h"

#include <cmath>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "startup/AutoQualitySettings.h"
#include "startup/Percent.h"
#include "startup/RegistrationForms.h"

namespace {

// Only a 2xx reply counts: redirects are not followed, so a 3xx means the
// form never reached the service, and "reg" must not be stored for it.
bool failed(const engine::HttpRequest& r) {
    return r.networkError() || r.status() < 200 || r.status() >= 300;
}

std::string errorText(const engine::HttpRequest& r) {
    return r.networkError() ? r.error() : "HTTP " + std::to_string(r.status());
}

// Made outside the coroutine on purpose: g++ 12 destroys the captures of a
// lambda written inside a co_await expression twice, which here would free
// the request while it is still read.
engine::UntilAwaitable ended(std::shared_ptr<engine::HttpRequest> request) {
    return engine::until([request] { return request->done(); });
}

// A stored part may say which service, never bend the address the base and
// an extension make together: the base must end where the path begins (no
// query or fragment for the extension to fall into), and an extension must
// begin a path, so that it cannot turn the base into the user name of
// another host ("@host") or lengthen its host name.
bool storable(std::string_view key, const std::string& value) {
    if (key == GamePreparator::BASE_URL_KEY)
        return engine::HttpClient::isWebAddress(value) &&
               value.find_first_of("?#") == std::string::npos;
    return value.front() == '/';
}

void takeStored(std::string& field, const char* key) {
    std::string stored = engine::Settings::instance().getString(key);
    if (stored.empty()) return;
    if (!storable(key, stored)) {
        engine::Log::error(std::string("The stored ") + key +
                           " would move the statistics requests elsewhere; the scene's value is "
                           "kept");
        return;
    }
    field = std::move(stored);
}

}  // namespace

bool GamePreparator::serviceSet() const {
    return !registerBaseURL.empty() && !registerExtension.empty() && !sessionExtension.empty();
}

void GamePreparator::awake() {
    takeStored(registerBaseURL, BASE_URL_KEY);
    takeStored(registerExtension, REGISTER_EXTENSION_KEY);
    takeStored(sessionExtension, SESSION_EXTENSION_KEY);
    startTask(boot());
}

void GamePreparator::setStatus(std::string text) {
    if (engine::Text* t = statusText.get()) t->setText(std::move(text));
}

std::shared_ptr<engine::HttpRequest> GamePreparator::post(const std::string& url,
                                                          const engine::FormFields& fields) const {
    // Under a millisecond (or unset) is the client's default, never "no time at all".
    const long timeoutMs = std::lround(static_cast<double>(requestTimeout) * 1000.0);
    return engine::HttpClient::shared().postForm(url, fields, timeoutMs);
}

engine::Task GamePreparator::boot() {
    if (!serviceSet()) {
        engine::Log::info(
            "GamePreparator: the statistics service is not set (registerBaseURL, "
            "registerExtension, sessionExtension): registration is off");
    } else {
        const RegistrationDevice device = RegistrationDevice::read();
        if (!engine::Settings::instance().hasKey(REG_KEY)) co_await registerInstallation(device);
        co_await openSession(device.info.deviceUniqueIdentifier);
    }

    // Going on would leave the start screen, and with it the memory message,
    // for menus whose every scene change then waits for good. The quality
    // choice decides when it wakes: one frame on, every object of the start
    // scene has woken, whatever the order.
    if (!scenes().findComponents<AutoQualitySettings>(true).empty()) co_await engine::nextFrame();
    for (const AutoQualitySettings* quality : scenes().findComponents<AutoQualitySettings>())
        if (quality->refusesStart()) {
            engine::Log::warning("GamePreparator: not enough memory; \"" + std::string(MAIN_SCENE) +
                                 "\" is not loaded");
            co_return;
        }

    // The start scene goes with this load, and this component with it.
    const auto load = scenes().loadSceneAsync(MAIN_SCENE, engine::LoadMode::Single);
    while (!load->isDone()) {
        setStatus("chargement " + wholePercent(load->progress()));
        co_await engine::nextFrame();
    }
}

engine::Task GamePreparator::registerInstallation(RegistrationDevice device) {
    setStatus("registering ...");
    const auto request = post(registerBaseURL + registerExtension, registrationForm(device));
    co_await ended(request);
    if (failed(*request)) {
        engine::Log::error(request->url() + " : " + errorText(*request));
        co_return;
    }
    engine::Log::info(request->text());
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt(REG_KEY, 1);
    settings.save();
}

engine::Task GamePreparator::openSession(std::string deviceUniqueIdentifier) {
    setStatus("...");
    const auto request =
        post(registerBaseURL + sessionExtension, sessionForm(deviceUniqueIdentifier));
    co_await ended(request);
    if (failed(*request))
        engine::Log::error(request->url() + " : " + errorText(*request));
    else
        engine::Log::info(request->url() + " : " + request->text());
}
