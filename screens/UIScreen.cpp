/*
 * Ties a page to its manager and turns a press of Escape into a Back. awake() resolves uiManager,
 * and EnableMe() looks again if the reference is empty. update() decides at key down whether the
 * press counts and acts on that at key up.
 */
#include "screens/UIScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreenManager.h"

void UIScreen::awake() {
    findManager();
}

UIScreenManager* UIScreen::findManager() {
    if (UIScreenManager* m = uiManager.get()) return m;
    if (engine::GameObject* parent = gameObject().parent())
        if (UIScreenManager* m = parent->getComponent<UIScreenManager>()) {
            uiManager = m;
            return m;
        }
    engine::Log::warning("UIScreen on '" + name() +
                         "': screen manager not found in the parent, searching the whole "
                         "scene instead");
    uiManager = scenes().findComponent<UIScreenManager>();
    return uiManager.get();
}

void UIScreen::EnableMe() {
    if (UIScreenManager* m = findManager()) m->EnableScreen(*this);
}

void UIScreen::update() {
    using engine::Input;
    using engine::Key;
    if (!backOnEscape) return;
    if (Input::getKeyDown(Key::Escape)) {
        // Decided now and not at release: the dialog this press answers may already be gone when
        // the key comes up.
        const UIDialogManager* dialogs = scenes().findComponent<UIDialogManager>();
        pressedHere_ = !(dialogs && dialogs->dialogShown());
    }
    if (!Input::getKeyUp(Key::Escape)) return;
    const bool mine = pressedHere_;
    pressedHere_ = false;
    UIScreenManager* m = uiManager.get();
    if (!mine || !m || m->wentBackOnEscapeThisFrame()) return;
    m->backOnEscape();
}

// A page hidden in mid-press would otherwise keep the flag and could take a later release as its
// own.
void UIScreen::onDisable() {
    pressedHere_ = false;
}
