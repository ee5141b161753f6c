/*
 * Checks how pages are switched, how the history records it, and when the Escape key counts as a
 * Back. Tests build a manager with named pages through the shared fixture, make navigation calls
 * or feed keys frame by frame, then compare the current page, the history and the pages that are
 * active. The history is a stack with its top at the end of the vector. The last test is separate:
 * it checks how far the rules page's content scrolls for each section button.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ScreensFixture.h"
#include "engine/core/Log.h"
#include "screens/LinkToSection.h"
#include "screens/UIDialogManager.h"

using namespace engine;

namespace {

// Compared as text, a mismatch prints whole lists such as "[0 0 1]"; an empty one gives "[]".
std::string show(const std::vector<int>& v) {
    std::ostringstream out;
    out << "[";
    for (std::size_t i = 0; i < v.size(); ++i) out << (i ? " " : "") << v[i];
    out << "]";
    return out.str();
}

// One navigation call: "next", "prev", "back", "home", "show <index>" or
// "name <page name>".
void apply(UIScreenManager& m, const std::string& op) {
    // Both prefixes are five characters long, so substr(5) is the argument: "show -1" passes -1 on
    // to the manager, and a page name may itself contain spaces. An unknown step fails the test
    // without stopping it.
    if (op == "next")
        m.NextPage();
    else if (op == "prev")
        m.PreviousPage();
    else if (op == "back")
        m.HistoryBack();
    else if (op == "home")
        m.GoHome();
    else if (op.rfind("show ", 0) == 0)
        m.EnableScreen(std::stoi(op.substr(5)));
    else if (op.rfind("name ", 0) == 0)
        m.EnableScreen(op.substr(5));
    else
        ADD_FAILURE() << "unknown step " << op;
}

struct Step {
    std::string op;
    int page;                  // current page after it
    std::vector<int> history;  // bottom first
};

struct NavCase {
    const char* what;
    std::vector<std::string> names;
    int defaultPage;
    std::vector<Step> steps;  // the first has no op: the state right after start
};

// Names run from "Page 0" to "Page n-1", so a page's name carries its index.
std::vector<std::string> numbered(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Page " + std::to_string(i));
    return out;
}

}  // namespace

class NavigationTest : public ScreensFixture {};

// The expected histories follow one rule: showing a page pushes the page being left, unless the
// page asked for is already on top of the history, which is then popped. After start the history
// holds 0 and the default page, so the first Back shows the default page again.
TEST_F(NavigationTest, EveryCallKeepsOnePageShownAndTheHistoryAsExpected) {
    // Traced for "show 1, show 2, show 1" from default page 0: start gives [0 0], the first call
    // pushes 0, the second pushes 1 for [0 0 0 1], and the third finds 1 on top and pops it,
    // leaving [0 0 0]. Had it pushed, the history would have grown to five entries.
    const NavCase cases[] = {
        {"home page 3: Back shows it again, then page 0, then page 0",
         numbered(5),
         3,
         {{"", 3, {0, 3}}, {"back", 3, {0}}, {"back", 0, {}}, {"back", 0, {}}}},
        {"Next on the last page and Previous on page 0 change and push nothing",
         numbered(3),
         2,
         {{"", 2, {0, 2}}, {"next", 2, {0, 2}}, {"show 0", 0, {0, 2, 2}}, {"prev", 0, {0, 2, 2}}}},
        {"asking for the page on top of the history is a Back",
         numbered(3),
         0,
         {{"", 0, {0, 0}},
          {"show 1", 1, {0, 0, 0}},
          {"show 2", 2, {0, 0, 0, 1}},
          {"show 1", 1, {0, 0, 0}}}},
        {"Previous after Next pops instead of pushing",
         numbered(3),
         0,
         {{"", 0, {0, 0}}, {"next", 1, {0, 0, 0}}, {"prev", 0, {0, 0}}}},
        {"GoHome from the page reached from home pops",
         numbered(3),
         1,
         {{"", 1, {0, 1}}, {"show 2", 2, {0, 1, 1}}, {"home", 1, {0, 1}}}},
        {"GoHome two pages away pushes",
         numbered(3),
         0,
         {{"", 0, {0, 0}},
          {"show 1", 1, {0, 0, 0}},
          {"show 2", 2, {0, 0, 0, 1}},
          {"home", 0, {0, 0, 0, 1, 2}}}},
        {"the current page asked again, another on top: pushed and shown again",
         numbered(3),
         0,
         {{"", 0, {0, 0}}, {"show 1", 1, {0, 0, 0}}, {"show 1", 1, {0, 0, 0, 1}}}},
        {"out-of-range pages are ignored",
         numbered(3),
         1,
         {{"", 1, {0, 1}}, {"show -1", 1, {0, 1}}, {"show 3", 1, {0, 1}}}},
        {"Back on an empty history shows page 0",
         numbered(3),
         2,
         {{"", 2, {0, 2}}, {"back", 2, {0}}, {"back", 0, {}}, {"show 2", 2, {0}}, {"back", 0, {}}}},
        {"by name: the last of two pages of that name, exact names only",
         {"Home", "Options", "Options", "Rules"},
         0,
         {{"", 0, {0, 0}},
          {"name Options", 2, {0, 0, 0}},
          {"name Nowhere", 2, {0, 0, 0}},
          {"name rules", 2, {0, 0, 0}},
          {"name Rules", 3, {0, 0, 0, 2}}}},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.what);
        UIScreenManager& m = pages(c.names, c.defaultPage);
        for (const Step& s : c.steps) {
            SCOPED_TRACE("after '" + s.op + "'");
            // The empty op of the first step leaves the manager alone, so the checks below see the
            // state start produced.
            if (!s.op.empty()) apply(m, s.op);
            EXPECT_EQ(m.currentPage, s.page);
            EXPECT_EQ(show(m.history), show(s.history));
            // Catches a page left active behind the current one, which currentPage alone would not
            // show.
            EXPECT_EQ(show(activePages(m)), show({s.page})) << "exactly the current page is shown";
        }
        // Each case builds its own manager, so the old one is destroyed and a frame run before the
        // next begins.
        m.gameObject().destroy();
        frame();
    }
}

TEST_F(NavigationTest, StartListsThePageChildrenInOrderAndNumbersThem) {
    UIScreenManager& m = pages({"Home", "Options", "Rules"}, 1);
    // Stops here on a wrong count, since the loop below indexes three entries.
    ASSERT_EQ(m.screens.size(), 3u) << "the child without a UIScreen is no page";
    const char* names[] = {"Home", "Options", "Rules"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m.screens[k]->gameObject().name(), names[k]);
        EXPECT_EQ(m.screens[k]->pageID, k);
        // Holds the total number of pages, the same on each page, unlike pageID, which is the
        // page's own index.
        EXPECT_EQ(m.screens[k]->pageNumbers, 3);
        EXPECT_EQ(m.screens[k]->uiManager.get(), &m);
    }
    EXPECT_TRUE(m.gameObject().findChild("Decoration")->activeSelf()) << "left alone";
}

TEST_F(NavigationTest, PagesAreFoundByIdentityAndEnableMeUsesTheirManager) {
    UIScreenManager& m = pages(numbered(3), 0);
    UIScreen& rules = *m.screens[2];
    rules.EnableMe();
    EXPECT_EQ(m.currentPage, 2);

    // A page of another manager is not one of these, whatever its index.
    GameObject& other = panel("Other screens");
    auto& m2 = other.addComponent<UIScreenManager>();
    auto& foreign = panel("Foreign", &other).addComponent<UIScreen>();
    // The second manager lists its page during this frame; the next check relies on it.
    frame();
    ASSERT_EQ(m2.screens.size(), 1u);
    // The foreign page has index 0 in its own manager. Looked up by index, it would send this
    // manager to its own page 0; looked up by identity, it leaves page 2 current.
    m.EnableScreen(foreign);
    EXPECT_EQ(m.currentPage, 2);
    EXPECT_EQ(show(activePages(m)), "[2]");
    m.EnableScreen(*m.screens[1]);
    EXPECT_EQ(m.currentPage, 1);
}

TEST_F(NavigationTest, APageOutsideItsManagerWarnsAndUsesTheSceneOne) {
    UIScreenManager& m = pages(numbered(2), 0);
    LogCapture log;
    GameObject& stray = panel("Stray page");
    // No frame runs before the checks, so the search for a manager and its warning must happen
    // while the component is being added. The log capture therefore has to exist already.
    auto& page = stray.addComponent<UIScreen>();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "screen manager not found in the parent"));
    EXPECT_EQ(page.uiManager.get(), &m);
    page.EnableMe();
    EXPECT_EQ(m.currentPage, 0) << "not one of the manager's pages: ignored";
}

TEST_F(NavigationTest, AMissingHomePageIsReportedAndNeverPushed) {
    LogCapture log;
    UIScreenManager& m = pages(numbered(2), 5);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "default page 5"));
    EXPECT_TRUE(m.history.empty());
    // With two pages, default page 5 leaves the history empty. Next pushes 0 and shows page 1, the
    // first Back pops that 0, and the second finds nothing and stays on page 0.
    m.NextPage();
    EXPECT_EQ(m.currentPage, 1);
    m.HistoryBack();
    m.HistoryBack();
    EXPECT_EQ(show(activePages(m)), "[0]") << "Back never reaches a page that does not exist";
}

namespace {
// On a page that, as it is shown, sends the player on to another page once
// (a page that first needs something done elsewhere).
struct ForwardOnShow : Component {
    Ref<UIScreenManager> manager;
    int to = 0;
    bool once = true;
    // Does nothing while no manager is set, and then keeps its one forward for later.
    void onEnable() override {
        if (!once || !manager) return;
        // Cleared before the call, so a later return to this page stays on it instead of
        // forwarding again.
        once = false;
        manager->EnableScreen(to);
    }
};
}  // namespace

// The forwarding page calls EnableScreen while the manager is still inside its own call to show
// that page. If the outer call recorded its page only after enabling it, currentPage would end as
// 2 with page 3 on screen. Both ways of reaching the page, a direct show and a Back, are tried.
TEST_F(NavigationTest, APageThatForwardsAsItIsShownLeavesTheManagerOnThePageShown) {
    for (const char* via : {"show", "back"}) {
        SCOPED_TRACE(via);
        UIScreenManager& m = pages(numbered(4), 0);
        m.EnableScreen(1);
        ForwardOnShow& forward = m.screens[2]->gameObject().addComponent<ForwardOnShow>();
        forward.manager = &m;
        forward.to = 3;
        if (std::string(via) == "show") {
            m.EnableScreen(2);
        } else {
            // Forwarding is off while the history is set up, so page 2 can be visited and left
            // normally.
            forward.once = false;
            m.EnableScreen(2);
            m.EnableScreen(0);  // page 2 is on top of the history
            forward.once = true;
            // Pops 2 from [0 0 0 1 2]; the forward to page 3 then pushes 2 again, so both variants
            // end with the same history.
            m.HistoryBack();  // back to page 2, which forwards
        }
        EXPECT_EQ(show(activePages(m)), "[3]");
        EXPECT_EQ(m.currentPage, 3) << "the page that is shown";
        EXPECT_EQ(m.history.back(), 2) << "a Back returns to the page that forwarded";
        // The forward is used up by now, so this Back stays on page 2.
        m.HistoryBack();
        EXPECT_EQ(show(activePages(m)), "[2]");
        EXPECT_EQ(m.currentPage, 2);
        m.gameObject().destroy();
        frame();
    }
}

// --- the Escape key -------------------------------------------------------

class EscapeTest : public ScreensFixture {
protected:
    // Home 0; the player went 0 -> 2 -> 1, so a Back shows page 2, which
    // comes after page 1 in the update order and would take the same release.
    UIScreenManager& threePagesDeep() {
        // The history grows from [0 0] to [0 0 0] and then to [0 0 0 2]: one Back leads to page 2
        // and a second to page 0, so a doubled Back shows up as page 0.
        UIScreenManager& m = pages(numbered(3), 0);
        m.EnableScreen(2);
        frame();  // page 2 has started, so it is updated as soon as it is shown
        m.EnableScreen(1);
        frame();
        return m;
    }
};

TEST_F(EscapeTest, ReleasingEscapeGoesBackOncePerPress) {
    UIScreenManager& m = threePagesDeep();
    // A tap within one frame is a press and a release; page 2, shown by the
    // Back, sees both in the same update pass.
    keyDown(Key::Escape);
    keyUp(Key::Escape);
    frame();
    EXPECT_EQ(m.currentPage, 2) << "one Back, not two";
    // Further frames without input would reveal a Back that comes late.
    frames(3);
    EXPECT_EQ(m.currentPage, 2);

    keyDown(Key::Escape);
    frame();
    EXPECT_EQ(m.currentPage, 2) << "the press alone does nothing";
    keyUp(Key::Escape);
    frame();
    EXPECT_EQ(m.currentPage, 0);
}

TEST_F(EscapeTest, OnlyTheShownPageAndOnlyWithBackOnEscape) {
    UIScreenManager& m = threePagesDeep();
    // Going back is switched off on the shown page only. Page 2 is hidden, and a Back triggered
    // from there would change the current page as well.
    m.screens[1]->backOnEscape = false;
    keyDown(Key::Escape);
    keyUp(Key::Escape);
    frame();
    EXPECT_EQ(m.currentPage, 1) << "the shown page does not go back; hidden pages do not check";

    // A press that began on another page is not a Back on the page it ends on.
    m.screens[1]->backOnEscape = true;
    m.screens[2]->backOnEscape = true;
    keyDown(Key::Escape);
    frame();
    // Leaving page 1 pushes it, so a release wrongly taken as a Back on page 0 would show page 1
    // again.
    m.EnableScreen(0);
    frame();
    keyUp(Key::Escape);
    frame();
    EXPECT_EQ(m.currentPage, 0);
}

TEST_F(EscapeTest, APressThatAnswersADialogIsNoBack) {
    UIScreenManager& m = threePagesDeep();
    GameObject& popup = panel("Popup");
    popup.setActive(false);
    auto& dialogs = GameObject::create("Dialogs", canvas).addComponent<UIDialogManager>();
    // Covers both timings: press and release in one frame while the dialog is up, and a release
    // that comes only after the dialog has gone.
    for (bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "tap within a frame" : "press held over frames");
        ASSERT_TRUE(dialogs.ShowAsDialog(popup));
        keyDown(Key::Escape);
        if (tap) keyUp(Key::Escape);
        frame();
        dialogs.HideDialog();  // the pop-up's own answer to Escape
        if (!tap) {
            // The key is still held in a frame without a dialog, so at the release only the
            // earlier press can tell that it belonged to the dialog.
            frame();
            keyUp(Key::Escape);
        }
        frame();
        EXPECT_EQ(m.currentPage, 1);
    }
    // A fresh tap must work again, which shows that the ignored presses left neither a lasting
    // block nor a changed history.
    keyDown(Key::Escape);
    keyUp(Key::Escape);
    frame();
    EXPECT_EQ(m.currentPage, 2) << "with the dialog gone, Escape is a Back again";
}

// --- the rules page's sections --------------------------------------------

class SectionsTest : public ScreensFixture {};

TEST_F(SectionsTest, EachButtonMovesTheContentUpByItsStepInReferenceUnits) {
    // Steps are in units of the 1080-high reference layout; a negative one moves the content down.
    struct Case {
        void (LinkToSection::*go)();
        float up;
    } cases[] = {
        {&LinkToSection::PulsUp, 540},           {&LinkToSection::PulsDown, -540},
        {&LinkToSection::GoToPresentation, 540}, {&LinkToSection::GoToDeplacement, 1620},
        {&LinkToSection::GoToCapture, 2160},     {&LinkToSection::GoTomultipleCapture, 2600},
    };
    GameObject& view = box("Rules view", *canvas, 960, 540, 1600, 900);
    GameObject& content = box("Content", view, 800, 450, 1600, 3600);
    auto& rt = *content.getComponent<RectTransform>();
    auto& links = content.addComponent<LinkToSection>();
    for (int height : {1080, 540}) {  // the reference size, and a screen half as big
        // Multiplying first keeps the integer width exact: 1080 gives 1920 and 540 gives 960.
        Screen::set(height * 16 / 9, height);
        // At height 540 this is 0.5, so a step of 1620 moves the content 810 pixels in the world
        // while its anchored position still changes by 1620.
        const float pixelsPerUnit = height / 1080.0f;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(height) + " high, step " + std::to_string(c.up));
            // Read anew for each step, because the content is not moved back and the steps add up.
            const Vec2 world = rt.position();
            const Vec2 anchored = rt.anchoredPosition;
            (links.*c.go)();
            EXPECT_NEAR(rt.position().y - world.y, c.up * pixelsPerUnit, 1e-2);
            EXPECT_NEAR(rt.position().x, world.x, 1e-3);
            EXPECT_NEAR(rt.anchoredPosition.y - anchored.y, c.up, 1e-2)
                << "relative to where it is, and the same sections at any size";
        }
    }
}
