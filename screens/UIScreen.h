#pragma once
// One full-screen page of a UIScreenManager. The manager writes pageID and
// pageNumbers when it starts; the page goes back in the history when the
// Escape key (the device's back key) is released while it is shown.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIScreenManager;

class UIScreen : public engine::CloneableComponent<UIScreen> {
public:
    engine::Ref<UIScreenManager> uiManager;
    std::int32_t pageID = 0;
    std::int32_t pageNumbers = 0;
    bool backOnEscape = true;

    // Asks the manager to show this page.
    void EnableMe();

protected:
    // Takes the manager of the parent object, or the scene's first one with a
    // warning.
    void awake() override;
    // A Back needs the whole press on this page with no dialog up: the press
    // that answers a dialog, or that began on the page before, is not a Back
    // here.
    void update() override;
    void onDisable() override;

private:
    UIScreenManager* findManager();
    bool pressedHere_ = false;
};
