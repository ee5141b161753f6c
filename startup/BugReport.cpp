/*
 * Prepares a bug report form when the screen starts and posts it when asked. Start settles the
 * address and the fixed fields; each send then builds a form from the current texts, waits for the
 * request in a coroutine, and records its progress in outcome, which ends as a refusal, a success
 * or a failure.
 */
#include "startup/BugReport.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "startup/DeviceFacts.h"
#include "startup/ServiceAddress.h"

namespace {

// Made outside the coroutine: g++ 12 destroys the captures of a lambda written
// inside a co_await expression twice.
engine::UntilAwaitable ended(std::shared_ptr<engine::HttpRequest> request) {
    // The lambda holds its own share of the request, so the request outlives the wait whatever the
    // caller does with its pointer.
    return engine::until([request] { return request->done(); });
}

std::string textOf(const engine::Ref<engine::InputField>& field) {
    const engine::InputField* f = field.get();
    return f ? f->text() : std::string();
}

}  // namespace

void BugReport::start() {
    if (const std::string base = ServiceAddress::storedBase(ServiceAddress::BUG_REPORT_HOST_KEY,
                                                            ServiceAddress::BUG_REPORT_PORT);
        !base.empty())
        url = base + ServiceAddress::MESSAGE_PATH;
    const engine::DeviceInfo d = DeviceFacts::read();
    fillDeviceFields(*this, d);
    application = APPLICATION;
    logTag = LOG_TAG;
    const std::pair<const char*, const engine::Ref<engine::InputField>*> fields[] = {
        {"Summary", &Summary}, {"Mail", &Mail}, {"Details", &Details}};
    for (const auto& [fieldName, field] : fields)
        if (!field->get())
            engine::Log::warning("BugReport on " + name() + ": " + fieldName +
                                 " is not set; it is sent empty");
}

engine::FormFields BugReport::reportForm() const {
    return {
        {"device_id", id},
        {"tag", logTag},
        {"application", application},
        {"summary", textOf(Summary)},
        {"details", textOf(Details)},
        {"replymail", textOf(Mail)},
    };
}

void BugReport::commandSend() {
    engine::Log::info("go bug 0");
    startTask(sendReport());
}

engine::Task BugReport::sendReport() {
    // The texts are copied before the wait, so typing while the request runs does not change what
    // is sent.
    const engine::FormFields form = reportForm();
    engine::Log::info("go bug");
    // Tested before the address, so a report lacking both ends as NO_SUMMARY. Only an empty text
    // is refused; a single space passes.
    if (textOf(Summary).empty()) {
        outcome = Outcome::NO_SUMMARY;
        co_return;
    }
    if (url.empty()) {
        outcome = Outcome::NO_SERVICE;
        engine::Log::info(std::string("BugReport: the bug-report service is not set (") +
                          ServiceAddress::BUG_REPORT_HOST_KEY + "): the report is not sent");
        co_return;
    }
    // Set before the coroutine suspends, so the screen can show it during the wait.
    outcome = Outcome::SENDING;
    const auto request = engine::HttpClient::shared().postForm(url, form);
    co_await ended(request);
    if (request->networkError()) engine::Log::warning("BugReport: " + request->error());
    engine::Log::info(request->text());
    // A redirect is not followed: the form did not reach the service.
    const long status = request->status();
    // For example, 204 gives SENT, while 302, 404 or a network error gives FAILED.
    outcome =
        !request->networkError() && status >= 200 && status < 300 ? Outcome::SENT : Outcome::FAILED;
}
