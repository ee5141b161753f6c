#include "screens/UserDialog.h"

#include "engine/input/Input.h"

UserDialog::UserDialog(const UserDialog& other)
    : engine::CloneableComponent<UserDialog>(other),
      manager(other.manager),
      answer(std::make_shared<UserAnswer>()),
      cancelOnEsc(other.cancelOnEsc) {}

void UserDialog::setAnswer(DialogAnswer ans) {
    answer->value = ans;
}

void UserDialog::update() {
    if (cancelOnEsc && engine::Input::getKey(engine::Key::Escape)) setAnswer(DialogAnswer::CANCEL);
}
