#pragma once
// The dialog component of a dialog panel: turns the panel's button presses
// and the Escape key (the device's back key) into an answer.
//
// Answering only stores the value in the shared answer cell; closing the
// panel is the business of whoever showed it (the dialog manager, or the
// panel's own controls). Derived dialogs (the end-of-game dialog, the online
// dialog) add their own content and keep these buttons.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "screens/DialogTypes.h"

class UIScreenManager;

class UserDialog : public engine::CloneableComponent<UserDialog> {
public:
    UserDialog() = default;
    // A copy gets an answer cell of its own: two panels must never answer
    // through one cell.
    UserDialog(const UserDialog& other);

    // The scene's first screen manager, found at start, for derived dialogs.
    engine::Ref<UIScreenManager> manager;
    std::shared_ptr<UserAnswer> answer = std::make_shared<UserAnswer>();
    bool cancelOnEsc = true;

    // Bound to the panel's buttons.
    void clickYes() { setAnswer(DialogAnswer::YES); }
    void clickNo() { setAnswer(DialogAnswer::NO); }
    void clickCancel() { setAnswer(DialogAnswer::CANCEL); }
    void setAnswer(DialogAnswer ans);

protected:
    void start() override;
    // Escape held while the panel is shown answers CANCEL; so does a press
    // that went down and up within one frame (a quick back-key tap), which
    // is never seen as held.
    void update() override;
};
