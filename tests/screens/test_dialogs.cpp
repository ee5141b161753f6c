/*
 * Drives the question dialog end to end: the manager fills and shows the one generic panel and
 * keeps a callback, a button or Escape writes the answer into the dialog's cell, and a later frame
 * passes it on, closes the panel and clears currentDialog. That gap is why tests answer, run a
 * frame and then check. They also cover what disturbs this path: refused and nested questions,
 * stale answers, a throwing callback, a disabled manager and a panel still closing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ScreensFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "screens/ClickBinding.h"
#include "screens/QuitOnEscape.h"
#include "screens/UIDialogManager.h"
#include "screens/UIScreenAnimator.h"

using namespace engine;

// A page with a button, and over it the generic dialog: a full-screen
// backdrop that takes the clicks outside, a window with the title, the
// message and the three buttons bound to the dialog's answers. A pop-up panel
// besides.
class DialogTest : public ScreensFixture {
protected:
    // Each test calls this itself, so it can choose motion or create screens first. Later siblings
    // lie over earlier ones, so the page must be made before the dialog that covers it. Behind
    // spans 100 to 300 across, while the window starts at x = 960 - 400 = 560; a click on Behind
    // therefore meets the backdrop and not the window.
    void build(bool withMotion = false) {
        GameObject& page = panel("Page");
        page.getComponent<Image>()->raycastTarget = false;
        behind = &box("Behind", page, 200, 200, 200, 120).addComponent<Button>();
        behindSub = behind->onClick.subscribe([this] { ++behindClicks; });

        GameObject& generic = panel("Generic");
        generic.addComponent<DialogClicOutside>();
        dialog = &generic.addComponent<UserDialog>();
        GameObject& window = box("Window", generic, 960, 540, 800, 500);
        auto label = [&](const char* name, float y) -> Text& {
            GameObject& o = GameObject::create(name, &window);
            o.addComponent<RectTransform>().place({0, 0}, {400, y}, {700, 60});
            return o.addComponent<Text>();
        };
        auto& d = GameObject::create("Dialogs", canvas).addComponent<UIDialogManager>();
        manager = &d;
        d.genericDialog = dialog;
        d.title = &label("Title", 430);
        d.message = &label("Message", 330);
        Ref<UserDialog> ref(dialog);
        // The member pointer picks which answer a button gives. The click looks the dialog up
        // through a Ref each time, so one that no longer exists is skipped. Centres 200 apart with
        // a width of 200 put the buttons edge to edge without overlap.
        auto button = [&](const char* name, float x, void (UserDialog::*answer)()) -> Button& {
            auto& b = box(name, window, x, 80, 200, 100).addComponent<Button>();
            bindClick(b, [ref, answer] {
                if (UserDialog* u = ref.get()) (u->*answer)();
            });
            return b;
        };
        d.yes = &button("Yes", 200, &UserDialog::clickYes);
        d.no = &button("No", 400, &UserDialog::clickNo);
        d.cancel = &button("Cancel", 600, &UserDialog::clickCancel);
        if (withMotion) addPanelMotion(generic, PanelMotion::Dialog);
        // Hidden before the first frame, as the popup is below: activeSelf is how the tests tell
        // that a question is up, so both panels must begin inactive.
        generic.setActive(false);

        popup = &panel("Popup");
        popup->addComponent<UserDialog>();
        popup->setActive(false);
        frame();
    }

    GameObject& generic() const { return dialog->gameObject(); }
    // Asks with a callback that records the answers.
    bool ask(DialogType type, const std::string& title = "Title", const std::string& text = "?") {
        return manager->GenericDialog(type, title, text,
                                      [this](DialogAnswer a) { answers.push_back(a); });
    }
    bool buttonShown(const Ref<Button>& b) const { return b->gameObject().activeSelf(); }

    UIDialogManager* manager = nullptr;
    UserDialog* dialog = nullptr;
    GameObject* popup = nullptr;
    Button* behind = nullptr;
    int behindClicks = 0;
    Subscription behindSub;
    std::vector<DialogAnswer> answers;
};

// The cases share one dialog, so each question has to show buttons as well as hide them: the first
// leaves just Cancel, and the second must bring back Yes and No and remove Cancel.
TEST_F(DialogTest, EachTypeShowsItsButtonsAndTheButtonPressedIsTheAnswer) {
    build();
    struct Case {
        DialogType type;
        bool yes, no, cancel;
        const char* press;
        DialogAnswer expected;
    } cases[] = {
        {DialogType::CANCEL, false, false, true, "Cancel", DialogAnswer::CANCEL},
        {DialogType::YES_NO, true, true, false, "Yes", DialogAnswer::YES},
        {DialogType::YES_NO, true, true, false, "No", DialogAnswer::NO},
        {DialogType::YES_NO_CANCEL, true, true, true, "Cancel", DialogAnswer::CANCEL},
        {DialogType::YES_NO_CANCEL, true, true, true, "No", DialogAnswer::NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(static_cast<int>(c.type)) + ", " +
                     c.press);
        answers.clear();
        ASSERT_TRUE(ask(c.type, "Leave the game?", "The game in progress is lost."));
        EXPECT_TRUE(generic().activeSelf());
        EXPECT_EQ(manager->currentDialog.get(), &generic());
        EXPECT_EQ(manager->title->text(), "Leave the game?");
        EXPECT_EQ(manager->message->text(), "The game in progress is lost.");
        EXPECT_EQ(buttonShown(manager->yes), c.yes);
        EXPECT_EQ(buttonShown(manager->no), c.no);
        EXPECT_EQ(buttonShown(manager->cancel), c.cancel);
        frames(2);
        EXPECT_TRUE(answers.empty()) << "waits for an answer";
        click(*generic().findChild(std::string("Window/") + c.press));
        frame();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.expected);
        EXPECT_FALSE(generic().activeSelf());
        EXPECT_EQ(manager->currentDialog.get(), nullptr);
        // The cell still holds the answer after delivery, so the callback must be let go once it
        // has run; otherwise these frames would deliver the same answer again.
        frames(3);
        EXPECT_EQ(answers.size(), 1u) << "called once";
        EXPECT_EQ(dialog->answer->value, c.expected) << "the cell keeps the answer";
    }
}

TEST_F(DialogTest, AnUnknownTypeLeavesTheButtonsAsTheyWere) {
    build();
    ASSERT_TRUE(ask(DialogType::CANCEL));
    dialog->clickCancel();
    frame();
    // 7 matches none of the types used above, yet the question is accepted. The Cancel question
    // before it sets a known starting point, so finding only Cancel shown proves the buttons were
    // not changed.
    ASSERT_TRUE(ask(static_cast<DialogType>(7)));
    EXPECT_FALSE(buttonShown(manager->yes));
    EXPECT_FALSE(buttonShown(manager->no));
    EXPECT_TRUE(buttonShown(manager->cancel));
}

// No frame runs after asking, so this checks the call itself: it has to put the cell back to
// PENDING, or the YES left there would answer a question nobody has seen.
TEST_F(DialogTest, AnAnswerGivenBeforeTheCallIsSeenAtOnceOnlyIfItIsNotReset) {
    build();
    dialog->clickYes();  // a stale answer from before
    ASSERT_TRUE(ask(DialogType::YES_NO));
    EXPECT_TRUE(answers.empty()) << "each question starts pending";
    EXPECT_EQ(dialog->answer->value, DialogAnswer::PENDING);
}

TEST_F(DialogTest, OneDialogAtATime) {
    build();
    ASSERT_TRUE(ask(DialogType::YES_NO, "First"));
    std::vector<DialogAnswer> second;
    // The refusal must come before anything is written: had this Cancel question got through, the
    // title would read Second and Yes would be hidden.
    EXPECT_FALSE(manager->GenericDialog(DialogType::CANCEL, "Second", "",
                                        [&](DialogAnswer a) { second.push_back(a); }));
    EXPECT_FALSE(manager->ShowAsDialog(*popup));
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(manager->title->text(), "First") << "the refused call changed nothing";
    EXPECT_TRUE(buttonShown(manager->yes));
    {
        LogCapture log;
        manager->ShowPopUp(*popup);
        EXPECT_TRUE(log.contains(LogLevel::Error, "Popup could not be shown as "));
    }
    dialog->clickNo();
    frame();
    EXPECT_EQ(answers, std::vector<DialogAnswer>{DialogAnswer::NO});
    EXPECT_TRUE(second.empty());

    // A pop-up blocks the same way until hidden.
    ASSERT_TRUE(manager->ShowAsDialog(*popup));
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_FALSE(ask(DialogType::YES_NO));
    manager->HideDialog();
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(manager->currentDialog.get(), nullptr);
    // One hidden by other means blocks no longer.
    ASSERT_TRUE(manager->ShowAsDialog(*popup));
    // The manager is not told of this, so it must judge itself busy by whether the panel is still
    // active, not just by remembering one.
    popup->setActive(false);
    EXPECT_TRUE(ask(DialogType::YES_NO));
}

TEST_F(DialogTest, EscapeCancelsUnlessTheDialogSaysOtherwise) {
    build();
    struct Case {
        const char* what;
        bool cancelOnEsc, tap;
        DialogAnswer expected;
    } cases[] = {
        {"held", true, false, DialogAnswer::CANCEL},
        {"tapped within a frame", true, true, DialogAnswer::CANCEL},
        {"held, not cancelled on Escape", false, false, DialogAnswer::PENDING},
        {"tapped, not cancelled on Escape", false, true, DialogAnswer::PENDING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        dialog->cancelOnEsc = c.cancelOnEsc;
        ASSERT_TRUE(ask(DialogType::YES_NO));
        // Key changes are queued, so in the tap cases press and release land in the same frame and
        // the key is already up when that frame's updates run. Looking for a held key would miss
        // it; the press itself has to count. In the held cases two frames pass with the key down,
        // and still one answer is expected.
        keyDown(Key::Escape);
        if (c.tap) keyUp(Key::Escape);
        frames(2);
        if (!c.tap) keyUp(Key::Escape);
        frames(2);
        EXPECT_EQ(dialog->answer->value, c.expected);
        if (c.expected == DialogAnswer::PENDING) {
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(generic().activeSelf());
            // Escape left this question up, so it is answered by hand; otherwise the next case's
            // ask would be refused.
            dialog->clickNo();
            frame();
        } else {
            EXPECT_EQ(answers, std::vector<DialogAnswer>{c.expected});
            EXPECT_FALSE(generic().activeSelf());
        }
    }
}

TEST_F(DialogTest, AClickOutsideTheDialogDoesNothingAndReachesNothing) {
    build();
    ASSERT_TRUE(ask(DialogType::YES_NO));
    click(behind->gameObject());
    frames(2);
    EXPECT_EQ(behindClicks, 0) << "the page under the backdrop gets nothing";
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(generic().activeSelf());
    dialog->clickYes();
    frame();
    click(behind->gameObject());
    EXPECT_EQ(behindClicks, 1) << "with the dialog gone the page answers";
}

TEST_F(DialogTest, TheAnswerCallbackMayAskTheNextQuestion) {
    build();
    std::vector<std::string> log;
    // The manager has to free itself and close the panel before it runs the callback. If it were
    // still busy, the inner question would log refused; if it closed the panel afterwards, it
    // would take down the question just asked. The numbers logged are the enum values, YES as 1
    // and NO as 2.
    ASSERT_TRUE(manager->GenericDialog(DialogType::YES_NO, "Quit?", "", [&](DialogAnswer a) {
        log.push_back("first " + std::to_string(static_cast<int>(a)));
        log.push_back(manager->GenericDialog(DialogType::YES_NO, "Sure?", "",
                                             [&](DialogAnswer b) {
                                                 log.push_back("second " +
                                                               std::to_string(static_cast<int>(b)));
                                             })
                          ? "asked"
                          : "refused");
    }));
    dialog->clickYes();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "asked"}));
    EXPECT_TRUE(generic().activeSelf()) << "the second question is up";
    EXPECT_EQ(manager->title->text(), "Sure?");
    // One more frame with the second question unanswered: the YES that closed the first must not
    // still be in the cell.
    frame();
    EXPECT_EQ(log.size(), 2u) << "the first answer is not the second's";
    dialog->clickNo();
    frame();
    EXPECT_EQ(log.back(), "second 2");
    EXPECT_FALSE(generic().activeSelf());
}

TEST_F(DialogTest, AnAnswerGoesToTheLatestQuestionOnly) {
    build();
    std::vector<DialogAnswer> first;
    ASSERT_TRUE(manager->GenericDialog(DialogType::YES_NO, "First", "",
                                       [&](DialogAnswer a) { first.push_back(a); }));
    // Both questions use the same dialog and cell, so hiding the first must also drop its
    // callback, or the YES meant for the second would reach both.
    manager->HideDialog();
    EXPECT_FALSE(generic().activeSelf());
    frame();
    ASSERT_TRUE(ask(DialogType::YES_NO, "Second"));
    dialog->clickYes();
    frames(2);
    EXPECT_EQ(answers, std::vector<DialogAnswer>{DialogAnswer::YES});
    EXPECT_TRUE(first.empty()) << "the hidden question does not take the new answer";
}

TEST_F(DialogTest, AFailingCallbackIsLoggedAndTheManagerGoesOn) {
    build();
    LogCapture log;
    // The exception is thrown while the frame delivers the answer, so the manager must catch it
    // there and still finish closing. The second question shows that it was not left busy.
    ASSERT_TRUE(manager->GenericDialog(DialogType::CANCEL, "", "",
                                       [](DialogAnswer) { throw std::runtime_error("boom"); }));
    dialog->clickCancel();
    frame();
    EXPECT_TRUE(log.contains(LogLevel::Error, "boom"));
    EXPECT_FALSE(generic().activeSelf());
    ASSERT_TRUE(ask(DialogType::YES_NO));
    dialog->clickYes();
    frame();
    EXPECT_EQ(answers, std::vector<DialogAnswer>{DialogAnswer::YES});
}

TEST_F(DialogTest, ADisabledManagerAsksNothingAndDropsTheQuestionUp) {
    build();
    ASSERT_TRUE(ask(DialogType::YES_NO));
    manager->setEnabled(false);
    EXPECT_FALSE(generic().activeSelf()) << "nobody would take its answer";
    EXPECT_FALSE(ask(DialogType::YES_NO)) << "refused, not reported as asked";
    // Both accepted questions append to the same vector, so the single NO at the end also shows
    // that the dropped one was never answered.
    manager->setEnabled(true);
    ASSERT_TRUE(ask(DialogType::YES_NO));
    dialog->clickNo();
    frame();
    EXPECT_EQ(answers, std::vector<DialogAnswer>{DialogAnswer::NO});
}

TEST_F(DialogTest, WithMotionTheDialogClosesAfterTheAnswerWhileTheManagerIsFree) {
    build(true);
    ASSERT_TRUE(ask(DialogType::YES_NO));
    // 20 frames are a third of a second, enough for the opening to finish before the answer starts
    // the closing.
    frames(20);
    dialog->clickYes();
    frame();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(manager->currentDialog.get(), nullptr);
    EXPECT_TRUE(generic().activeSelf()) << "still closing";
    click(behind->gameObject());
    EXPECT_EQ(behindClicks, 1) << "a closing dialog is not in the way";
    frames(15);  // 0.25 s
    EXPECT_FALSE(generic().activeSelf());

    // Asked again mid-close, the panel opens again and stays.
    ASSERT_TRUE(ask(DialogType::YES_NO));
    frames(20);
    dialog->clickNo();
    // Three frames are 0.05 s, still inside the closing motion. The 30 that follow are 0.5 s, well
    // past its end, so a hide left over from the abandoned close would have shown by then.
    frames(3);
    ASSERT_TRUE(ask(DialogType::CANCEL, "Again"));
    frames(30);
    EXPECT_TRUE(generic().activeSelf());
    EXPECT_EQ(manager->title->text(), "Again");
    click(behind->gameObject());
    EXPECT_EQ(behindClicks, 1) << "open again, the backdrop is back";
}

TEST_F(DialogTest, UserDialogsFindTheScreenManagerAtStart) {
    UIScreenManager& screens = pages({"Home"}, 0);
    build();
    popup->setActive(true);
    frame();
    EXPECT_EQ(popup->getComponent<UserDialog>()->manager.get(), &screens);
}

TEST(QuitOnEscape, QuitsOnYesWithAScreenManager) {
    struct Case {
        bool withManager;
        DialogAnswer answer;
        bool quits;
    } cases[] = {
        {true, DialogAnswer::YES, true},     {true, DialogAnswer::NO, false},
        {true, DialogAnswer::CANCEL, false}, {true, DialogAnswer::PENDING, false},
        {false, DialogAnswer::YES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.withManager) + " " +
                     std::to_string(static_cast<int>(c.answer)));
        // A new engine for each case, since a quit requested in one would still be set in the
        // next. The frame gives the component its chance to find the manager before the callback
        // is called directly, without a dialog or a key.
        Engine local;
        if (c.withManager) GameObject::create("Screens").addComponent<UIScreenManager>();
        auto& quit = GameObject::create("Quit").addComponent<QuitOnEscape>();
        local.runFrame(1.0 / 60.0);
        quit.callBack(c.answer);
        EXPECT_EQ(local.quitRequested(), c.quits);
    }
}
