#pragma once
// The splash: when it starts it waits displayTime seconds of real time (a
// paused game does not hold it), then loads the home menu "Menu" as the only
// scene, writing the progress into `progress` ("90%").
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

class MenuLoader : public engine::CloneableComponent<MenuLoader> {
public:
    engine::Ref<engine::Text> progress;
    float displayTime = 2.5f;  // seconds of real time

    // The progress line for a load fraction: the percentage cut to a whole
    // number, then "%".
    static std::string progressText(float fraction);

protected:
    void start() override;

private:
    engine::Task loadMenu();
};
