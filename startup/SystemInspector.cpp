/*
 * Copies device facts into text fields, posts them as a form and logs the reply. onEnable()
 * settles url first, then StartTask() stamps the time and launches computeTask(), which sets
 * prepDone on both of its paths. A time-out makes isDone() true but does not stop the coroutine.
 */
#include "startup/SystemInspector.h"

#include <memory>

#include "engine/core/Log.h"
#include "startup/DeviceFacts.h"
#include "startup/ServiceAddress.h"

namespace {

// Made outside the coroutine: g++ 12 destroys the captures of a lambda written
// inside a co_await expression twice.
engine::UntilAwaitable ended(std::shared_ptr<engine::HttpRequest> request) {
    // The lambda holds its own shared_ptr, so the request stays alive as long as the wait polls
    // it.
    return engine::until([request] { return request->done(); });
}

}  // namespace

void SystemInspector::onEnable() {
    if (const std::string base = ServiceAddress::storedBase(ServiceAddress::STATISTICS_HOST_KEY);
        !base.empty())
        url = base + ServiceAddress::REGISTER_PATH;
    StartTask();
}

void SystemInspector::readFacts(const engine::DeviceInfo& d) {
    fillDeviceFields(*this, d);
}

engine::FormFields SystemInspector::reportForm() const {
    return {
        {"model", model},       {"type", type},
        {"device_id", id},      {"GPUID", GPUID},
        {"GPUName", GPUName},   {"GPUVendor", GPUVendor},
        {"GPUVID", GPUVID},     {"GPUVersion", GPUVersion},
        {"GPUMem", GPUMem},     {"operating_system", OS},
        {"CPUCount", CPUCount}, {"CPUType", CPUType},
        {"memorysize", mem},    {"application", application},
    };
}

engine::Task SystemInspector::computeTask() {
    // Enabling the component again starts a new report, so the true left by an earlier run is
    // cleared first.
    prepDone = false;
    // The fields are filled before url is tested: they hold the facts even when nothing is sent,
    // and reportForm() reads them.
    readFacts(DeviceFacts::read());
    application = APPLICATION;
    if (url.empty()) {
        engine::Log::info(std::string("SystemInspector: the statistics service is not set (") +
                          ServiceAddress::STATISTICS_HOST_KEY + "): no device report");
        prepDone = true;
        co_return;
    }
    {
        const auto request = engine::HttpClient::shared().postForm(url, reportForm());
        co_await ended(request);
        if (request->networkError())
            engine::Log::error("Error: " + request->error());
        else
            engine::Log::info("Received: " + request->text());
    }  // the request is let go before the task reports done
    prepDone = true;
}
