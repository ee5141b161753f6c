#pragma once
// One dialog at a time over the active page: either a prepared panel (a
// pop-up) or the generic question, whose title, message and buttons are set
// per call and whose answer goes to a callback.
//
// A dialog counts as shown while currentDialog is set and its object is
// active in the hierarchy; a panel hidden by other means no longer blocks.
// Panels with a UIScreenAnimator open and close with its motion; the manager
// is free again as soon as a dialog is answered or hidden, while the panel
// plays its close.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "screens/DialogTypes.h"
#include "screens/UserDialog.h"

class UIDialogManager : public engine::CloneableComponent<UIDialogManager> {
public:
    engine::Ref<engine::GameObject> currentDialog;
    // Set by the scene.
    engine::Ref<UserDialog> genericDialog;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> yes;
    engine::Ref<engine::Button> no;
    engine::Ref<engine::Button> cancel;
    engine::Ref<engine::Button> outSide;  // kept for the scenes; the manager does not use it

    // Shows the generic dialog and calls callback once with its answer; false,
    // with nothing changed, while another dialog is shown.
    bool GenericDialog(DialogType type, const std::string& titleText,
                       const std::string& messageText, DialogCallback callback);
    // Shows a prepared panel; false, with nothing changed, while another
    // dialog is shown. Closing it is the panel's business or HideDialog's.
    bool ShowAsDialog(engine::GameObject& go);
    // ShowAsDialog, logging an error when refused.
    void ShowPopUp(engine::GameObject& go);
    void HideDialog();

    bool dialogShown() const;

protected:
    // A question still waiting is dropped with its panel: its task has
    // stopped, and the panel would otherwise block every later dialog.
    void onDisable() override;

private:
    engine::Task waitForAnswer(engine::Ref<UserDialog> dialog, DialogCallback callback,
                               std::uint64_t question);
    static void showPanel(engine::GameObject& panel);
    static void hidePanel(engine::GameObject& panel);

    // Numbers the generic questions: the panel's answer cell is shared, and
    // an answer belongs to the latest question only.
    std::uint64_t question_ = 0;
    bool waiting_ = false;
};

// On a dialog's backdrop: takes the clicks that miss the dialog so they do not
// reach the page below, and does nothing with them. A click outside never
// answers or closes a dialog.
class DialogClicOutside : public engine::CloneableComponent<DialogClicOutside>,
                          public engine::PointerClickHandler {
public:
    void onPointerClick(engine::PointerEvent& e) override {}
};
