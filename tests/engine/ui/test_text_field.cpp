// Text field editing: keys, pointer, clipboard, scrolling and the caret.
// Without a platform, labels are measured at 0.6 x font size per character,
// so with a 50-unit font every character is 30 units wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/input/KeyRouter.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {
// An in-memory clipboard. The field's copy and cut arrive through setText, which counts them,
// while a test plays another program by assigning held directly, which leaves the count alone.
class FakeClipboard : public Clipboard {
public:
    std::string held;
    int writes = 0;
    std::string text() override { return held; }
    void setText(const std::string& utf8) override {
        held = utf8;
        ++writes;
    }
};

// Follows from the font size of 50 set in FieldTest: 0.6 x 50 = 30. The scroll, press and caret
// expectations below are computed from it, so the font size and this constant have to change
// together.
constexpr float kChar = 30.0f;        // one character's width
constexpr float kLabelLeft = 660.0f;  // world x of the label's left edge (600 wide, centred at 960)
}  // namespace

// Builds a field 640 wide holding a masked area, a label 600 wide in that and a caret 4 wide under
// the label. Keys reach the field through the KeyRouter and presses through the fixture's pointer
// router, so the tests cover the focus and routing code as well as the editing.
class FieldTest : public UiFixture {
protected:
    FieldTest() {
        // Input is one instance for the whole process. A key left held or marked by an earlier
        // test would otherwise show up in this one.
        Input::instance().reset();
        Clipboard::install(&clipboard);
        GameObject& o = box("Field", 960, 540, 640, 96);
        GameObject& area = box("Area", 0, 0, 600, 96, &o, false);
        area.addComponent<RectMask>();
        GameObject& labelObj = box("Text", 0, 0, 600, 96, &area, false);
        label = &labelObj.addComponent<Text>();
        label->fontSize = 50;
        caretObj = &box("Caret", 0, 0, 4, 56, &labelObj, false);
        field = &o.addComponent<InputField>();
        field->textComponent = label;
        field->caret = caretObj;
    }
    // The destructor's body runs before the members are destroyed, so the installed pointer is
    // cleared while the clipboard it points to still exists.
    ~FieldTest() override {
        Clipboard::install(nullptr);
        Input::instance().reset();
    }
    // Starts editing with the text set and the caret at its end.
    void edit(const std::string& text) {
        field->setText(text);
        field->focus();
        // A failed ASSERT in a helper leaves the helper alone; the calling test carries on after
        // it.
        ASSERT_TRUE(field->focused());
    }
    // Presses and releases in one go, so no key stays held to repeat into a later step. The result
    // tells whether the press was used by whatever has the keyboard focus, not whether it changed
    // anything.
    bool key(Key k, bool shift = false, bool ctrl = false) {
        const bool used = keys.keyDown(k, shift, ctrl, now);
        keys.keyUp(k);
        return used;
    }
    // The screen point of the edge after n characters of a left-aligned text.
    Vec2 edge(float n) const { return {kLabelLeft + n * kChar - field->scrollOffset(), 540}; }
    std::pair<std::size_t, std::size_t> sel() const { return field->selection(); }

    FakeClipboard clipboard;
    KeyRouter keys{Input::instance()};
    // The time passed with each press from key(). It stays at 0; the repeat test passes its own
    // times to the router instead.
    double now = 0;
    Text* label = nullptr;
    GameObject* caretObj = nullptr;
    InputField* field = nullptr;
};

// Caret positions are byte offsets into the UTF-8 text, but a step covers a whole visible
// character. In the test string the first word takes bytes 0 to 3, "ahôana" takes 5 to 11 with the
// ô at 7 and 8, and the last letter starts at 13.
TEST_F(FieldTest, ArrowsHomeAndEndMoveByWholeCharactersAndWords) {
    // "Ravo ahôana e\u0301": a precomposed ô and an e with a combining accent.
    const std::string s = "Ravo ah\u00f4ana e\u0301";
    // The plain e is one byte and the combining accent two, so the letter starts 3 bytes before
    // the end: 13 of 16.
    const std::size_t end = s.size(), e = end - 3;
    struct Case {
        const char* what;
        std::size_t from;
        Key key;
        bool ctrl;
        std::size_t to;
    } cases[] = {
        {"left over the combining accent", end, Key::Left, false, e},
        {"right over it", e, Key::Right, false, end},
        {"left over the ô", 9, Key::Left, false, 7},
        {"right over the ô", 7, Key::Right, false, 9},
        {"left stops at the start", 0, Key::Left, false, 0},
        {"right stops at the end", end, Key::Right, false, end},
        {"ctrl+left to the word's start", 9, Key::Left, true, 5},
        {"ctrl+left over spaces to the word before", 5, Key::Left, true, 0},
        {"ctrl+right to the word's end", 5, Key::Right, true, 12},
        {"ctrl+right over the accented word", 12, Key::Right, true, end},
        {"home", 9, Key::Home, false, 0},
        {"end", 2, Key::End, false, end},
    };
    edit(s);
    for (const auto& c : cases) {
        // Each case sets its own start, so the order of the table does not matter.
        field->setCaretPosition(c.from);
        // A key that cannot move the caret further, such as Left at 0, still has to count as used;
        // otherwise it would leak to the page at the ends of the text.
        EXPECT_TRUE(key(c.key, false, c.ctrl)) << c.what;
        EXPECT_EQ(field->caretPosition(), c.to) << c.what;
        EXPECT_FALSE(field->hasSelection()) << c.what;
    }
}

// The anchor is set at 2 and the caret moves around it. Shift+Right twice gives 2 to 4, Ctrl takes
// it to 6, Home flips it to 0 to 2, and End flips it again to 2 to 9.
TEST_F(FieldTest, ShiftSelectsAndAPlainArrowCollapsesTheSelection) {
    edit("Rakoto Be");
    field->setCaretPosition(2);
    key(Key::Right, true);
    key(Key::Right, true);
    EXPECT_EQ(sel(), (std::pair<std::size_t, std::size_t>{2, 4}));
    EXPECT_EQ(field->selectedText(), "ko");
    key(Key::Right, true, true);  // shift+ctrl: to the word's end
    EXPECT_EQ(field->selectedText(), "koto");
    key(Key::Home, true);
    EXPECT_EQ(field->selectedText(), "Ra") << "the anchor stays where the selection began";
    key(Key::End, true);
    EXPECT_EQ(field->selectedText(), "koto Be");
    // The caret is at 9 here. A plain Left goes to the lower edge of the selection, 2, and not one
    // character back to 8.
    key(Key::Left);
    EXPECT_EQ(field->caretPosition(), 2u) << "left goes to the selection's start";
    EXPECT_FALSE(field->hasSelection());
    key(Key::End, true);
    key(Key::Right);
    EXPECT_EQ(field->caretPosition(), 9u) << "right goes to its end";
    EXPECT_FALSE(field->hasSelection());
    EXPECT_TRUE(key(Key::A, false, true));
    EXPECT_EQ(field->selectedText(), "Rakoto Be");
}

// Each row gives a text, a selection and one action, and then the text and caret expected.
// Backspace on "café" written with a combining accent removes 3 bytes, the e and its two-byte
// accent, so the caret goes from 6 to 3.
TEST_F(FieldTest, DeletingAndTypingEditAtTheCaretAndOverTheSelection) {
    struct Case {
        const char* what;
        std::string text;
        // Equal values mean a bare caret. An anchor greater than the caret is a selection made
        // backwards, which must delete the same range as a forward one.
        std::size_t anchor, caret;
        // Rows that type text put Key::Count here, as the key is then not read.
        Key key;
        bool ctrl;
        const char* typed;  // instead of the key when set
        std::string after;
        std::size_t caretAfter;
    } cases[] = {
        {"backspace takes the accent with its letter", "cafe\u0301", 6, 6, Key::Backspace, false,
         nullptr, "caf", 3},
        {"backspace takes a whole ô", "t\u00f4", 3, 3, Key::Backspace, false, nullptr, "t", 1},
        {"delete takes the next character", "t\u00f4a", 1, 1, Key::Delete, false, nullptr, "ta", 1},
        {"backspace at the start does nothing", "ab", 0, 0, Key::Backspace, false, nullptr, "ab",
         0},
        {"delete at the end does nothing", "ab", 2, 2, Key::Delete, false, nullptr, "ab", 2},
        {"ctrl+backspace takes the word", "Manao ve", 8, 8, Key::Backspace, true, nullptr, "Manao ",
         6},
        {"ctrl+delete takes the word after", "Manao ve", 0, 0, Key::Delete, true, nullptr, " ve",
         0},
        {"backspace takes the selection", "Rakoto", 1, 4, Key::Backspace, false, nullptr, "Rto", 1},
        {"delete takes a backwards selection", "Rakoto", 4, 1, Key::Delete, false, nullptr, "Rto",
         1},
        {"typing replaces the selection", "Rakoto", 0, 4, Key::Count, false, "Ma", "Mato", 2},
        {"typing inserts at the caret", "Rkoto", 1, 1, Key::Count, false, "\u00e0", "R\u00e0koto",
         3},
        {"a combining accent typed alone joins its letter", "cafe", 4, 4, Key::Count, false,
         "\u0301", "cafe\u0301", 6},
    };
    // Keys that find nothing to delete are still expected to be used, so Backspace at the start of
    // the text does not reach the page.
    for (const auto& c : cases) {
        edit(c.text);
        field->select(c.anchor, c.caret);
        if (c.typed)
            keys.text(c.typed);
        else
            EXPECT_TRUE(key(c.key, false, c.ctrl)) << c.what;
        EXPECT_EQ(field->text(), c.after) << c.what;
        EXPECT_EQ(field->caretPosition(), c.caretAfter) << c.what;
        // No frame runs between the edit and this check, so the label has to be updated as part of
        // the edit itself.
        EXPECT_EQ(label->text(), c.after) << c.what;
    }
}

TEST_F(FieldTest, CopyCutAndPasteGoThroughTheClipboard) {
    std::vector<std::string> changes;
    auto sub = field->onValueChanged.subscribe([&](const std::string& t) { changes.push_back(t); });
    edit("Rasoa Rabe");
    field->select(0, 5);
    EXPECT_TRUE(key(Key::C, false, true));
    EXPECT_EQ(clipboard.held, "Rasoa");
    EXPECT_EQ(field->text(), "Rasoa Rabe") << "copy changes nothing";

    field->setCaretPosition(5);
    // The count shows a write even when it would put the same text back, which comparing the held
    // text alone would miss.
    const int writes = clipboard.writes;
    key(Key::C, false, true);
    EXPECT_EQ(clipboard.writes, writes) << "nothing selected: the clipboard keeps its text";

    // The range takes the space with the word, so the pasted piece is 5 bytes long and the caret
    // ends at 5 after it goes in at the start.
    field->select(5, 10);
    key(Key::X, false, true);
    EXPECT_EQ(clipboard.held, " Rabe");
    EXPECT_EQ(field->text(), "Rasoa");

    field->setCaretPosition(0);
    key(Key::V, false, true);
    EXPECT_EQ(field->text(), " RabeRasoa");
    EXPECT_EQ(field->caretPosition(), 5u) << "after the pasted text";

    field->select(0, 5);
    // Set directly, as if another program had copied it. The à takes two bytes, which the paste
    // must carry over whole.
    clipboard.held = "Ny\u00e0";
    key(Key::V, false, true);
    EXPECT_EQ(field->text(), "Ny\u00e0Rasoa") << "the paste replaces the selection";
    EXPECT_EQ(changes.back(), "Ny\u00e0Rasoa");

    // Without Ctrl the letters are typed text, which arrives on its own.
    field->selectAll();
    // With everything selected, a plain V or A that were taken for its shortcut or for typing
    // would change the text or the selection. Both must stay as they are.
    key(Key::V);
    key(Key::A);
    EXPECT_EQ(field->text(), "Ny\u00e0Rasoa");
    EXPECT_TRUE(field->hasSelection());
}

// "\r\n" turns into one space, not two. Of an escape sequence the ESC byte goes and its printable
// rest "[2J" stays, and the lone lead byte \xC3 is dropped because no continuation byte follows
// it.
TEST_F(FieldTest, PastedTextIsOneCleanLineWithinTheLimit) {
    struct Case {
        const char* what;
        std::string clip;
        // Counted in visible characters, not bytes: a limit of 2 keeps "ôé", which is 5 bytes
        // here. Zero means no limit.
        int limit;
        std::string after;
    } cases[] = {
        {"line breaks and tabs become spaces", "Rado\r\nRabe\tKoto", 0, "Rado Rabe Koto"},
        {"control characters and broken bytes are dropped", "a\x1b[2Jb\xC3\x01\x7f", 0, "a[2Jb"},
        {"markup is kept as text", "<b>x</b>", 0, "<b>x</b>"},
        {"what does not fit is cut", "abcdef", 4, "abcd"},
        {"cut between whole characters", "\u00f4e\u0301\u00e0", 2, "\u00f4e\u0301"},
        {"nothing left to paste", "\x01\x02", 0, ""},
    };
    for (const auto& c : cases) {
        // The field is shared by all rows, so every row sets the limit anew, including back to 0.
        field->characterLimit = c.limit;
        edit("");
        clipboard.held = c.clip;
        key(Key::V, false, true);
        EXPECT_EQ(field->text(), c.after) << c.what;
        EXPECT_EQ(field->caretPosition(), c.after.size()) << c.what;
    }
}

TEST_F(FieldTest, TypingPastTheLimitIsRefusedWholeButAPasteFillsIt) {
    field->characterLimit = 5;
    edit("abcd");
    // Four characters and two more make 6, over the limit of 5. Neither is taken, although the
    // first alone would fit.
    keys.text("xy");
    EXPECT_EQ(field->text(), "abcd") << "typed text that does not fit is refused whole";
    keys.text("e");
    keys.text("\u0301");  // joins the e: still five characters
    EXPECT_EQ(field->text(), "abcde\u0301");
    field->select(0, 1);
    keys.text("\u00f4");
    EXPECT_EQ(field->text(), "\u00f4bcde\u0301") << "typing over a selection frees its room";
    clipboard.held = "12345";
    // Byte offsets: the ô takes 0 and 1, so "bc" is 2 to 4. With it replaced, 3 characters remain
    // and 2 places are free, so the paste is cut to "12".
    field->select(2, 4);  // "bc"
    key(Key::V, false, true);
    EXPECT_EQ(field->text(), "\u00f412de\u0301");
}

// The caret goes to the nearest edge between characters, so 2.4 gives 2 and 2.6 gives 3. Points
// beyond the text, such as 12 or -0.5 characters, go to its nearer end.
TEST_F(FieldTest, APressPutsTheCaretAtThePressedCharacter) {
    edit("Rakoto");
    struct Case {
        float x;  // in characters from the label's left edge
        std::size_t at;
    } cases[] = {{0.2f, 0}, {0.6f, 1}, {2.4f, 2}, {2.6f, 3}, {5.9f, 6}, {12, 6}, {-0.5f, 0}};
    for (const auto& c : cases) {
        frame(0.6);  // far apart: single presses
        router.pointerDown(0, edge(c.x));
        router.pointerUp(0, edge(c.x));
        EXPECT_EQ(field->caretPosition(), c.at) << c.x;
        EXPECT_FALSE(field->hasSelection());
    }
    // Accented characters: the caret lands on either side of the ô, never inside it.
    field->setText("t\u00f4t\u00f4");
    frame(0.6);
    // 1.4 characters is nearer to the edge before the ô, byte 1; 1.6 is nearer to the one after
    // it, byte 3. Byte 2 lies inside the letter.
    click(edge(1.4f));
    EXPECT_EQ(field->caretPosition(), 1u);
    frame(0.6);
    click(edge(1.6f));
    EXPECT_EQ(field->caretPosition(), 3u);
}

TEST_F(FieldTest, APressFocusesTheFieldAndAPressElsewhereEndsTheEdit) {
    std::vector<std::string> ended;
    auto sub = field->onEndEdit.subscribe([&](const std::string& t) { ended.push_back(t); });
    field->setText("Rakoto");
    router.pointerDown(0, edge(2));
    EXPECT_TRUE(field->focused()) << "on the press, before any release";
    EXPECT_EQ(field->caretPosition(), 2u);
    // The press set the anchor at 2 and the move brings the caret to 4 while the pointer is still
    // down.
    router.pointerMove(0, edge(4));
    router.pointerUp(0, edge(4));
    EXPECT_EQ(field->selectedText(), "ko") << "press and drag select";
    frame(0.6);
    click({100, 100});
    EXPECT_FALSE(field->focused());
    // The end is reported once, and also when the user changed nothing during the edit.
    EXPECT_EQ(ended, std::vector<std::string>{"Rakoto"});
    EXPECT_FALSE(field->hasSelection());

    field->interactable = false;
    frame(0.6);
    click(edge(2));
    EXPECT_FALSE(field->focused()) << "not interactable";
}

TEST_F(FieldTest, DoublePressSelectsAWordTriplePressEverything) {
    edit("Manao ah\u00f4ana Rakoto");
    frame(0.6);
    // No frame runs between these clicks, so no time passes and they count as one series: the
    // second selects the word, the third the whole text.
    click(edge(8.5f));  // inside "ahôana"
    click(edge(8.5f));
    EXPECT_EQ(field->selectedText(), "ah\u00f4ana");
    click(edge(8.5f));
    EXPECT_EQ(field->selectedText(), "Manao ah\u00f4ana Rakoto");

    // A double press and a drag grow the selection word by word.
    frame(0.6);
    click(edge(1));
    // The second press of the series is held down, which selects the word and makes whole words
    // the unit of the drag that follows.
    router.pointerDown(0, edge(1));
    EXPECT_EQ(field->selectedText(), "Manao");
    router.pointerMove(0, edge(13));  // into "Rakoto"
    EXPECT_EQ(field->selectedText(), "Manao ah\u00f4ana Rakoto");
    // Going back shrinks the selection again, with the word first pressed always kept: from edge
    // 13 to 7 it gives up "Rakoto" but holds "Manao".
    router.pointerMove(0, edge(7));
    EXPECT_EQ(field->selectedText(), "Manao ah\u00f4ana");
    router.pointerUp(0, edge(7));

    // Presses far apart in time are single presses again.
    frame(0.6);
    click(edge(3));
    EXPECT_FALSE(field->hasSelection());
    EXPECT_EQ(field->caretPosition(), 3u);
}

// The 40 characters are 1200 units wide in a view of 600. The offset is how far the text has moved
// left, so a point x of the text is seen at x minus the offset.
TEST_F(FieldTest, TheLabelScrollsToKeepTheCaretInView) {
    // 600 units of label hold 20 characters.
    const std::string s(40, 'a');
    edit(s);
    frame();
    auto visible = [&](float x) {
        return x - field->scrollOffset() >= 0 && x - field->scrollOffset() <= 600;
    };
    // The caret is 4 units wide, and its right side has to be in view too, not just its left.
    EXPECT_TRUE(visible(field->caretX() + 4)) << "the end being typed is in view";
    EXPECT_GT(field->scrollOffset(), 0.0f);
    EXPECT_EQ(label->alignment, TextAnchor::MiddleLeft);
    const float labelX = label->gameObject().getComponent<RectTransform>()->anchoredPosition.x;
    EXPECT_FLOAT_EQ(labelX, -field->scrollOffset()) << "the label moves inside its parent";

    key(Key::Home);
    frame();
    EXPECT_FLOAT_EQ(field->scrollOffset(), 0.0f);
    // The caret ends at 25 x 30 = 750, past the 600 in view, so the text must scroll by at least
    // 154 to show all of it.
    for (int i = 0; i < 25; ++i) key(Key::Right);
    frame();
    EXPECT_TRUE(visible(field->caretX()));
    EXPECT_TRUE(visible(field->caretX() + 4));
    EXPECT_GT(field->scrollOffset(), 0.0f);
    // Where the label shows it, a press finds the character.
    frame(0.6);
    const float shown = field->scrollOffset();
    click({kLabelLeft + 300, 540});
    // Adding 0.5 and cutting off rounds to the nearest edge. At an offset of 154, say, the press
    // is at 454 in the text, or 15.1 characters, and the caret goes to 15.
    EXPECT_EQ(field->caretPosition(), static_cast<std::size_t>((shown + 300) / kChar + 0.5f));

    // Deleting the end leaves no empty room once the text has scrolled.
    key(Key::End);
    frame();
    // 25 characters are left, 750 units plus 4 for the caret. The offset has to come back to about
    // 154, so that the caret's right side sits at the view's right edge.
    for (int i = 0; i < 15; ++i) key(Key::Backspace);
    frame();
    EXPECT_LE(field->text().size() * kChar + 4 - field->scrollOffset(), 600.5f);
    EXPECT_GE(field->text().size() * kChar + 4 - field->scrollOffset(), 599.5f);

    field->endEdit();
    frame();
    EXPECT_FLOAT_EQ(field->scrollOffset(), 0.0f) << "not editing: the start is shown";
}

TEST_F(FieldTest, AShortTextKeepsTheLabelsAlignment) {
    label->alignment = TextAnchor::MiddleCenter;
    edit("abcd");  // 120 of 600 units: starts at 240
    frame();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    // caretX includes the space the alignment puts before the text: 240 to its start plus 4 x 30.
    EXPECT_FLOAT_EQ(field->caretX(), 240.0f + 120.0f);
    frame(0.6);
    // 35 units into the text is 1.17 characters, so the caret goes to 1. Ignoring the centring
    // would read the press as past the end.
    click({kLabelLeft + 240 + 35, 540});
    EXPECT_EQ(field->caretPosition(), 1u);
    // 34 characters need 1020 units, more than the 600 there are. Centred text that long would
    // hide its start, so the field changes the alignment.
    keys.text(std::string(30, 'x').c_str());
    frame();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleLeft)
        << "too long: it starts at the left and scrolls";
}

TEST_F(FieldTest, TheCaretBlinksAndStaysSolidWhileTyping) {
    edit("ab");
    // Runs a frame of 0.05 s first, because the caret object is switched on and off by the frame
    // update.
    auto shown = [&] {
        frame(0.05);
        return caretObj->activeSelf();
    };
    EXPECT_TRUE(shown());
    int changes = 0;
    bool last = true;
    for (int i = 0; i < 40; ++i) {  // two seconds
        const bool s = shown();
        // The comparison adds 1 for each switch between on and off and 0 otherwise.
        changes += s != last;
        last = s;
    }
    EXPECT_GE(changes, 3) << "on and off";
    // Steps up to 40 frames, two seconds, until the caret is off, and reports whether that
    // happened. The checks after it mean something only when started from the off phase.
    auto untilOff = [&] {
        for (int i = 0; i < 40 && shown();) ++i;
        return !caretObj->activeSelf();
    };
    // Typed or moved in the off phase: shown at once.
    ASSERT_TRUE(untilOff());
    keys.text("c");
    EXPECT_TRUE(shown());
    ASSERT_TRUE(untilOff());
    key(Key::Left);
    EXPECT_TRUE(shown());
    // Left from the end of "abc" puts the caret after 2 characters, at 60 units.
    EXPECT_FLOAT_EQ(caretObj->getComponent<RectTransform>()->anchoredPosition.x, 2 * kChar);
    field->selectAll();
    EXPECT_FALSE(shown()) << "a selection shows instead of the caret";
    // The test assigns no highlight; the field makes its own.
    ASSERT_TRUE(field->selectionHighlight);
    EXPECT_TRUE(field->selectionHighlight->gameObject().activeSelf());
    field->endEdit();
    EXPECT_FALSE(shown());
}

TEST_F(FieldTest, TheSelectionIsDrawnBehindTheSelectedText) {
    edit("Rakoto");
    field->select(1, 4);
    frame();
    RectTransform* h = field->selectionHighlight.get();
    ASSERT_NE(h, nullptr);
    GameObject& labelObj = label->gameObject();
    EXPECT_EQ(h->gameObject().parent(), labelObj.parent());
    EXPECT_LT(h->gameObject().siblingIndex(), labelObj.siblingIndex()) << "drawn before the label";
    Vec2 c[4];
    h->worldCorners(c);
    EXPECT_FLOAT_EQ(c[0].x, kLabelLeft + 1 * kChar);
    EXPECT_FLOAT_EQ(c[3].x, kLabelLeft + 4 * kChar);
    // A highlight that took hits would stand between the pointer and the field, and presses on
    // selected text would miss it.
    EXPECT_FALSE(h->gameObject().getComponent<Image>()->raycastTarget);
    key(Key::End);
    frame();
    EXPECT_FALSE(h->gameObject().activeSelf());
}

TEST_F(FieldTest, KeysTheFieldUsesAreHiddenFromThePage) {
    edit("ab");
    // Starts a new input frame, so the down and up marks read below come from the keys sent after
    // it.
    Input::instance().beginFrame();
    EXPECT_TRUE(key(Key::Space)) << "typed as text; no game shortcut fires";
    EXPECT_FALSE(Input::getKeyDown(Key::Space));
    EXPECT_FALSE(key(Key::Tab));
    EXPECT_TRUE(Input::getKeyDown(Key::Tab)) << "the page's";
    Input::instance().beginFrame();
    // Pressed without the release that key() would send: the release comes a frame later, when the
    // field has lost the focus, and must still be kept from the page.
    keys.keyDown(Key::Escape, false, false, now);
    EXPECT_FALSE(field->focused()) << "Escape ends the edit";
    EXPECT_FALSE(Input::getKey(Key::Escape));
    EXPECT_FALSE(Input::getKeyDown(Key::Escape)) << "and is not also the page's Back";
    Input::instance().beginFrame();
    keys.keyUp(Key::Escape);
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
    // Not editing: Escape is the page's again.
    Input::instance().beginFrame();
    EXPECT_FALSE(key(Key::Escape));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
}

TEST_F(FieldTest, HeldKeysRepeatAfterADelay) {
    edit(std::string(40, 'a'));
    // The press deletes one at once. One repeat follows when the delay is over, then one per
    // interval: 39, 38, and 35 after three more. The added 1e-6 keeps rounding from losing the
    // last one.
    keys.keyDown(Key::Backspace, false, false, 10.0);
    EXPECT_EQ(field->text().size(), 39u);
    keys.advance(10.0 + KeyRouter::kRepeatDelay - 0.01);
    EXPECT_EQ(field->text().size(), 39u) << "not before the delay";
    keys.advance(10.0 + KeyRouter::kRepeatDelay);
    EXPECT_EQ(field->text().size(), 38u);
    keys.advance(10.0 + KeyRouter::kRepeatDelay + 3 * KeyRouter::kRepeatInterval + 1e-6);
    EXPECT_EQ(field->text().size(), 35u) << "then at the repeat rate";
    // Far more repeats are due by now than one call may send. It sends kMostRepeatsAtOnce and
    // drops the others, so half an interval later nothing more is owed.
    keys.advance(30.0);  // a stalled frame
    EXPECT_EQ(field->text().size(), 35u - KeyRouter::kMostRepeatsAtOnce);
    keys.advance(30.0 + KeyRouter::kRepeatInterval * 0.5);
    EXPECT_EQ(field->text().size(), 35u - KeyRouter::kMostRepeatsAtOnce) << "no backlog";
    keys.keyUp(Key::Backspace);
    keys.advance(40.0);
    EXPECT_EQ(field->text().size(), 35u - KeyRouter::kMostRepeatsAtOnce) << "released: stops";

    // Shift let go while Left repeats: the repeats stop selecting.
    field->setCaretPosition(20);
    keys.keyDown(Key::Left, true, false, 50.0);
    keys.advance(50.0 + KeyRouter::kRepeatDelay);
    // One character from the press and one from the first repeat.
    EXPECT_EQ(field->selectedText(), "aa");
    keys.setModifiers(false, false);
    keys.advance(50.0 + KeyRouter::kRepeatDelay + KeyRouter::kRepeatInterval);
    EXPECT_FALSE(field->hasSelection());
    // Another key pressed takes the repeat over; Enter does not repeat.
    keys.keyDown(Key::Enter, false, false, 51.0);
    EXPECT_FALSE(keys.repeating());
    EXPECT_FALSE(field->focused());
}

TEST_F(FieldTest, ADisabledFieldGivesTheKeyboardBack) {
    std::vector<bool> keyboard;
    auto sub = InputField::keyboardWanted().subscribe([&](bool on) { keyboard.push_back(on); });
    edit("ab");
    EXPECT_EQ(InputField::current(), field);
    // No frame runs after this: the focus and the keyboard have to be given up as part of the
    // deactivation.
    field->gameObject().setActive(false);
    EXPECT_EQ(InputField::current(), nullptr);
    EXPECT_EQ(KeyboardFocus::current(), nullptr);
    EXPECT_FALSE(key(Key::Left));
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
}
