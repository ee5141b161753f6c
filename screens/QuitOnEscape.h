#pragma once
// An answer handler that quits the application on YES, for a "quit?"
// question asked when Back is pressed on the home page.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "screens/DialogTypes.h"

class UIScreenManager;

class QuitOnEscape : public engine::CloneableComponent<QuitOnEscape> {
public:
    // The scene's screen manager, found at start; without one nothing quits.
    engine::Ref<UIScreenManager> manager;

    void callBack(DialogAnswer userAnswer);

protected:
    void start() override;
};
