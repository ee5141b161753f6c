// The dialog component of a panel: buttons and the Escape key answer.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "screens/UserDialog.h"

using engine::GameObject;
using engine::Input;
using engine::Key;

// Input is one instance shared by the whole process, so it is reset before and after each test to
// keep a held key from reaching the next one.
class UserDialogTest : public ::testing::Test {
protected:
    UserDialogTest() { Input::instance().reset(); }
    ~UserDialogTest() override { Input::instance().reset(); }
    // Sets whether the key is down in this frame; beginFrame comes first so that the new state
    // belongs to the frame about to run.
    void frameWithEscape(bool held) {
        Input::instance().beginFrame();
        Input::instance().setKey(Key::Escape, held);
        eng.runFrame(1.0 / 60);
    }
    engine::Engine eng;
};

TEST_F(UserDialogTest, ButtonsStoreTheirAnswerInTheSharedCell) {
    auto& d = GameObject::create("Panel").addComponent<UserDialog>();
    // A second owner of the cell, so the checks below fail if a click replaces the cell instead of
    // writing into it.
    const std::shared_ptr<UserAnswer> waiting = d.answer;  // what a waiting task holds
    EXPECT_EQ(waiting->value, DialogAnswer::PENDING);
    struct Case {
        void (UserDialog::*click)();
        DialogAnswer answer;
    } cases[] = {{&UserDialog::clickYes, DialogAnswer::YES},
                 {&UserDialog::clickNo, DialogAnswer::NO},
                 {&UserDialog::clickCancel, DialogAnswer::CANCEL}};
    for (const Case& c : cases) {
        (d.*c.click)();
        EXPECT_EQ(waiting->value, c.answer);
    }
    d.setAnswer(DialogAnswer::PENDING);
    EXPECT_EQ(static_cast<int>(waiting->value), 0);
    EXPECT_TRUE(d.gameObject().activeSelf()) << "answering never closes the panel";
}

TEST_F(UserDialogTest, EscapeCancelsAShownDialogThatAllowsIt) {
    GameObject& panel = GameObject::create("Panel");
    auto& d = panel.addComponent<UserDialog>();
    // A frame without the key shows that the dialog does not answer by itself.
    frameWithEscape(false);
    EXPECT_EQ(d.answer->value, DialogAnswer::PENDING);
    frameWithEscape(true);
    EXPECT_EQ(d.answer->value, DialogAnswer::CANCEL);

    // Cleared by hand, since the CANCEL from before would otherwise still be there.
    d.answer->value = DialogAnswer::PENDING;
    d.cancelOnEsc = false;
    frameWithEscape(true);
    EXPECT_EQ(d.answer->value, DialogAnswer::PENDING);

    d.cancelOnEsc = true;
    panel.setActive(false);
    frameWithEscape(true);
    EXPECT_EQ(d.answer->value, DialogAnswer::PENDING) << "a hidden panel does not listen";
}

TEST_F(UserDialogTest, ACopiedPanelAnswersThroughItsOwnCell) {
    GameObject& original = GameObject::create("Panel");
    auto& d = original.addComponent<UserDialog>();
    // Changed before copying, so the check on the copy proves that the setting came along.
    d.cancelOnEsc = false;
    GameObject& copy = GameObject::instantiate(original);
    auto* c = copy.getComponent<UserDialog>();
    ASSERT_NE(c, nullptr);
    // Compares the pointers, not the answers: a shared cell would let an answer on the copy also
    // answer the original.
    EXPECT_NE(c->answer, d.answer);
    EXPECT_FALSE(c->cancelOnEsc);
    c->clickYes();
    EXPECT_EQ(d.answer->value, DialogAnswer::PENDING);
}
