#include "screens/UIDialogManager.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "screens/UIScreenAnimator.h"

bool UIDialogManager::dialogShown() const {
    const engine::GameObject* d = currentDialog.get();
    return d && d->activeInHierarchy();
}

bool UIDialogManager::GenericDialog(DialogType type, const std::string& titleText,
                                    const std::string& messageText, DialogCallback callback) {
    if (dialogShown()) return false;
    UserDialog* dialog = genericDialog.get();
    if (!dialog) {
        engine::Log::warning("UIDialogManager on '" + name() + "': no generic dialog panel");
        return false;
    }
    if (!isActiveAndEnabled()) {
        // Its task would be dropped: nobody would ever see the answer.
        engine::Log::warning("UIDialogManager on '" + name() + "' is not active; the question \"" +
                             titleText + "\" is not asked");
        return false;
    }
    dialog->answer->value = DialogAnswer::PENDING;
    currentDialog = &dialog->gameObject();
    struct Shown {
        bool yes, no, cancel;
    };
    bool known = true;
    Shown shown{};
    switch (type) {
        case DialogType::CANCEL:
            shown = {false, false, true};
            break;
        case DialogType::YES_NO:
            shown = {true, true, false};
            break;
        case DialogType::YES_NO_CANCEL:
            shown = {true, true, true};
            break;
        default:
            known = false;  // the buttons stay as they were
    }
    if (known) {
        if (engine::Button* b = yes.get()) b->gameObject().setActive(shown.yes);
        if (engine::Button* b = no.get()) b->gameObject().setActive(shown.no);
        if (engine::Button* b = cancel.get()) b->gameObject().setActive(shown.cancel);
    }
    if (engine::Text* t = title.get()) t->setText(titleText);
    if (engine::Text* t = message.get()) t->setText(messageText);
    showPanel(dialog->gameObject());
    // Runs at once up to its first wait, so an answer already given is seen
    // before this call returns.
    waiting_ = true;
    startTask(waitForAnswer(engine::Ref<UserDialog>(dialog), std::move(callback), ++question_));
    return true;
}

engine::Task UIDialogManager::waitForAnswer(engine::Ref<UserDialog> dialog, DialogCallback callback,
                                            std::uint64_t question) {
    // The cell, not the dialog: the task goes on reading it even if the panel
    // is destroyed meanwhile.
    const std::shared_ptr<UserAnswer> cell = dialog->answer;
    while (cell->value == DialogAnswer::PENDING) {
        co_await engine::nextFrame();
        // A later question took the panel (this one was hidden unanswered):
        // its answer is not ours.
        if (question != question_) co_return;
    }
    waiting_ = false;
    const DialogAnswer answer = cell->value;
    // Free before the callback, so that it may ask the next question.
    if (UserDialog* d = dialog.get()) {
        if (currentDialog.get() == &d->gameObject()) currentDialog = nullptr;
        hidePanel(d->gameObject());
    }
    if (!callback) co_return;
    try {
        callback(answer);
    } catch (const std::exception& e) {
        // The manager must keep working for the next question.
        engine::Log::error("UIDialogManager on '" + name() +
                           "': the answer's callback failed: " + e.what());
    } catch (...) {
        engine::Log::error("UIDialogManager on '" + name() + "': the answer's callback failed");
    }
}

bool UIDialogManager::ShowAsDialog(engine::GameObject& go) {
    if (dialogShown()) return false;
    showPanel(go);
    currentDialog = &go;
    return true;
}

void UIDialogManager::ShowPopUp(engine::GameObject& go) {
    if (!ShowAsDialog(go)) engine::Log::error(go.name() + " could not be shown as ");
}

void UIDialogManager::HideDialog() {
    engine::GameObject* d = currentDialog.get();
    if (!d) return;
    currentDialog = nullptr;
    hidePanel(*d);
}

void UIDialogManager::showPanel(engine::GameObject& panel) {
    if (!panel.activeSelf()) {
        panel.setActive(true);  // its UIScreenAnimator plays the opening
        return;
    }
    // Still up while closing: open it again from where it is.
    if (auto* motion = panel.getComponent<UIScreenAnimator>()) motion->openPage();
}

void UIDialogManager::hidePanel(engine::GameObject& panel) {
    auto* motion = panel.getComponent<UIScreenAnimator>();
    if (motion && motion->closesItself())
        motion->closePage();
    else
        panel.setActive(false);
}

void UIDialogManager::onDisable() {
    if (!waiting_) return;
    waiting_ = false;
    ++question_;
    UserDialog* d = genericDialog.get();
    if (!d) return;
    if (currentDialog.get() == &d->gameObject()) currentDialog = nullptr;
    d->gameObject().setActive(false);
}
