#pragma once
// The bug-report screen's component: the user types a summary, details and
// a reply address, and the send button posts them with the device's
// identifier to the bug-report service. A report without a summary is not
// sent. The reply is logged to the console and the texts are left as typed;
// `outcome` tells the screen how the last send went, so that it can say so.
//
// url is the scene's; a stored ServiceAddress::BUG_REPORT_HOST_KEY replaces
// it with "https://<host>:8443/Statistiques/Message" when the screen starts.
// While url is empty nothing is sent (logged).
//
// The device's facts are read when the screen starts; only `id` is sent.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Widgets.h"

class BugReport : public engine::CloneableComponent<BugReport> {
public:
    static constexpr const char* APPLICATION = "Quillon V4";
    static constexpr const char* LOG_TAG = "BUG";

    // How the last send went, for the screen's result line.
    enum class Outcome { NONE, NO_SUMMARY, NO_SERVICE, SENDING, SENT, FAILED };

    std::string url;
    engine::Ref<engine::InputField> Summary;
    engine::Ref<engine::InputField> Mail;  // where the user wants a reply
    engine::Ref<engine::InputField> Details;
    std::string model;
    std::string type;
    std::string id;
    std::string GPUID;
    std::string GPUName;
    std::string GPUVendor;
    std::string GPUVID;
    std::string GPUVersion;
    std::string GPUMem;
    std::string OS;
    std::string CPUCount;
    std::string CPUType;
    std::string mem;
    std::string application;
    std::string logTag;
    Outcome outcome = Outcome::NONE;

    // Bound to the send button.
    void commandSend();
    // Sends the report of the current texts.
    engine::Task sendReport();

    // The form of the current texts, in the order the service reads them.
    engine::FormFields reportForm() const;

protected:
    void start() override;
};
