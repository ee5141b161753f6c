#pragma once
// The boot of the start scene. When it wakes it registers the installation
// with the statistics service once (until that succeeds, the stored "reg" is
// absent and the registration is sent again at the next start), opens a
// session with the service, then loads the scene "main" in place of the
// current scenes, showing the progress in statusText.
//
// The service's address is registerBaseURL followed by registerExtension (the
// registration) or sessionExtension (the session). Each is a stored setting
// of the same name, which replaces the scene's value when the component
// wakes; none has a built-in value. A stored base must be a web address
// without query or fragment, a stored extension must begin with "/": any
// other stored part is refused with an error and the scene's stays, so the
// settings cannot send the forms to another host or path than the base
// names. While any of the three is empty no request is sent: the boot logs
// that registration is off and goes straight to loading "main".
//
// Network and HTTP failures are logged and never stop the start; each request
// waits at most requestTimeout seconds. Requests go through
// engine::HttpClient::shared(), which the platform advances once per frame.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Graphic.h"
#include "startup/RegistrationForms.h"

class GamePreparator : public engine::CloneableComponent<GamePreparator> {
public:
    static constexpr const char* REG_KEY = "reg";  // 1 once a registration succeeded
    static constexpr const char* MAIN_SCENE = "main";
    static constexpr const char* BASE_URL_KEY = "registerBaseURL";
    static constexpr const char* REGISTER_EXTENSION_KEY = "registerExtension";
    static constexpr const char* SESSION_EXTENSION_KEY = "sessionExtension";

    engine::Ref<engine::Text> statusText;
    std::string registerBaseURL;
    std::string registerExtension;
    std::string sessionExtension;
    float requestTimeout = 15;  // seconds each request may take; 0 or less: 15

    // All three parts of the service's address are set.
    bool serviceSet() const;

protected:
    void awake() override;

private:
    engine::Task boot();
    engine::Task registerInstallation(RegistrationDevice device);
    engine::Task openSession(std::string deviceUniqueIdentifier);
    std::shared_ptr<engine::HttpRequest> post(const std::string& url,
                                              const engine::FormFields& fields) const;
    void setStatus(std::string text);
};
