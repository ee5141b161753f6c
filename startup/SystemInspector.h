#pragma once
// The device report among the start-up tasks: each time the component is
// enabled it reads the device's facts into its fields and posts them to the
// statistics service; the reply is only logged. Done when the request has
// ended, whatever its outcome, or once the task has timed out (timeOut, 15 s).
//
// url is the scene's; a stored ServiceAddress::STATISTICS_HOST_KEY replaces
// it with "https://<host>/Statistiques/Register" when the component is
// enabled. While url is empty the report is skipped (and logged) and counts
// as done.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/device/DeviceInfo.h"
#include "engine/net/HttpClient.h"
#include "startup/PreparationTask.h"

class SystemInspector : public engine::CloneableComponent<SystemInspector, PreparationTask> {
public:
    static constexpr const char* APPLICATION = "Quillon V4";

    bool prepDone = false;  // the report request has ended
    std::string url;
    std::string model;
    std::string type;  // "Unknown", "Handheld", "Console" or "Desktop"
    std::string id;    // the device's identifier (a salted hash, never the raw machine id)
    std::string GPUID;
    std::string GPUName;
    std::string GPUVendor;
    std::string GPUVID;
    std::string GPUVersion;
    std::string GPUMem;  // megabytes
    std::string OS;
    std::string CPUCount;
    std::string CPUType;
    std::string mem;  // megabytes
    std::string application;

    // The report: reads the facts, posts them, logs the reply.
    engine::Task computeTask() override;
    bool isDone() const override { return prepDone || isTimeout(); }

    // Fills the fact fields from device facts, numbers in decimal.
    void readFacts(const engine::DeviceInfo& device);
    // The report form of the current fields, in the order the service reads them.
    engine::FormFields reportForm() const;

protected:
    void onEnable() override;
};
