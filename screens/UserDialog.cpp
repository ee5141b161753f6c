/*
 * Stores the panel's answer in its cell, where a later answer overwrites an earlier one.
 */
#include "screens/UserDialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "screens/UIScreenManager.h"

UserDialog::UserDialog(const UserDialog& other)
    : engine::CloneableComponent<UserDialog>(other),
      manager(other.manager),
      answer(std::make_shared<UserAnswer>()),
      cancelOnEsc(other.cancelOnEsc) {}

void UserDialog::setAnswer(DialogAnswer ans) {
    answer->value = ans;
}

void UserDialog::start() {
    manager = scenes().findComponent<UIScreenManager>();
}

void UserDialog::update() {
    using engine::Input;
    using engine::Key;
    // CANCEL is written on every update while Escape is down, so it also replaces a YES or NO that
    // has not been read yet.
    if (cancelOnEsc && (Input::getKey(Key::Escape) || Input::getKeyDown(Key::Escape)))
        setAnswer(DialogAnswer::CANCEL);
}
