#pragma once
// The registration step among the start-up tasks. It sends nothing: it only
// holds the scene loader back for a moment, one second when the installation
// is marked registered (the stored setting REGISTERED_KEY exists), two
// otherwise. The registration itself is GamePreparator's.
//
// Starts itself when the component starts; computeTask() is not used.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "startup/PreparationTask.h"

class WebRegister : public engine::CloneableComponent<WebRegister, PreparationTask> {
public:
    static constexpr const char* REGISTERED_KEY = "registered";

    // Kept for the scenes that set them; nothing here reads them.
    engine::Ref<engine::Text> statusText;
    std::string baseURL;
    std::string registerExtension;
    std::string sessionExtension;

    bool registrationDone = false;

    // Logs that it is not implemented and does nothing.
    engine::Task computeTask() override;
    bool isDone() const override { return registrationDone; }

protected:
    void start() override;

private:
    engine::Task registerStep();
    engine::Task sessionStep();
};
