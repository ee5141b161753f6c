// "Infos": about the game (with its version), credits, links.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/WebBrowser.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "localization/TextLocalization.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"
#include "startup/BugReport.h"

using namespace engine;

// The two string literals are joined at compile time, so the returned pointer stays valid for the
// whole run, and QUILLON_VERSION has to be a string literal for this to compile.
const char* versionLabel() {
    return "Quillon " QUILLON_VERSION;
}

namespace {

// The text column runs from 560 to 560 + 1200 = 1760, the same right edge as the footer's Next
// button at 1320 + 440. The widest picture ends at 120 + 380 = 500, left of it.
constexpr float kTextX = 560;
constexpr float kTextW = 1200;

// The heading and the body of a page, right of the picture column.
void pageText(GameObject& page, const std::string& headingKey, const std::string& bodyKey) {
    const uikit::Palette& p = uikit::palette();
    menukit::text("Heading", page, kTextX, 200, kTextW, 96, headingKey, 52, p.accent, true);
    // An empty body key leaves the space under the heading free; the links page uses this to put
    // its buttons there.
    if (!bodyKey.empty())
        menukit::text("Body", page, kTextX, 310, kTextW, 520, bodyKey, 36, p.text, false,
                      TextAnchor::UpperLeft);
}

// Previous, "n / count" and Next under a page; the ends have nothing to go to.
void pageFooter(GameObject& page, const Ref<UIScreenManager>& nav, int index, int count) {
    const uikit::Palette& p = uikit::palette();
    Button& prev = menukit::button("Previous", page, 160, 936, 440, "PREVIOUS", false, [nav] {
        if (UIScreenManager* m = nav.get()) m->PreviousPage();
    });
    // The index counts from 0, so the first page, index 0, has its Previous disabled.
    prev.interactable = index > 0;
    // Shown counting from 1: index 0 of 3 reads "1 / 3".
    uikit::label("Page number", page, 760, 936, 400, 112,
                 std::to_string(index + 1) + " / " + std::to_string(count), 36, p.mutedText, false,
                 TextAnchor::MiddleCenter);
    // The way on stands out while there is one.
    Button& next = menukit::button("Next", page, 1320, 936, 440, "NEXT", index < count - 1, [nav] {
        if (UIScreenManager* m = nav.get()) m->NextPage();
    });
    // The same test as the button's emphasis above: with 3 pages, index 2 gives a Next that is
    // both plain and disabled.
    next.interactable = index < count - 1;
}

// The picture keeps its proportions inside a square of the given size and lets presses through to
// whatever lies under it.
GameObject& picture(const std::string& name, GameObject& page, const std::string& sprite, float x,
                    float y, float size) {
    GameObject& o = uikit::element(name, page, x, y, size, size);
    auto& img = o.addComponent<Image>();
    img.sprite = sprite;
    img.preserveAspect = true;
    img.raycastTarget = false;
    return o;
}

// A button opening the address stored under `key`; disabled while none is.
bool linkButton(const std::string& name, GameObject& page, float y, const std::string& captionKey,
                const std::string& key) {
    // Read once, while the page is built, to decide whether the button can be pressed; the press
    // reads the setting again, so it opens the address stored at that moment and does nothing if
    // it has been emptied since.
    const bool set = !Settings::instance().getString(key).empty();
    Button& b = menukit::button(name, page, kTextX, y, 760, captionKey, false, [key] {
        const std::string url = Settings::instance().getString(key);
        if (url.empty()) return;
        Log::info("Infos: opening " + url);
        WebBrowser::open(url);
    });
    b.interactable = set;
    return set;
}

// The bug report's result line: what became of the last send, in words, and
// the send button held while a report is on its way (a second press would
// file it twice).
class BugReportResult : public CloneableComponent<BugReportResult> {
public:
    Ref<BugReport> report;
    Ref<Text> line;
    Ref<Button> send;

    BugReportResult() = default;
    // A copy shows its own report's outcome from the start.
    BugReportResult(const BugReportResult& o)
        : CloneableComponent(o), report(o.report), line(o.line), send(o.send) {}

    // The text key for an outcome; empty for NONE, which the caller turns into an empty line. With
    // no default case, a compiler can warn when a new outcome has no text here.
    static const char* keyFor(BugReport::Outcome o) {
        switch (o) {
            case BugReport::Outcome::NO_SUMMARY:
                return "BUG_NEED_SUMMARY";
            case BugReport::Outcome::NO_SERVICE:
                return "BUG_NOT_SET";
            case BugReport::Outcome::SENDING:
                return "BUG_SENDING";
            case BugReport::Outcome::SENT:
                return "BUG_SENT";
            case BugReport::Outcome::FAILED:
                return "BUG_FAILED";
            case BugReport::Outcome::NONE:
                break;
        }
        return "";
    }

protected:
    // Polls the report each frame, but rewrites the line only when the outcome differs from the
    // one last shown. Without a report or a line it does nothing, and the send button is then left
    // as it is.
    void lateUpdate() override {
        const BugReport* r = report.get();
        Text* t = line.get();
        if (!r || !t) return;
        if (r->outcome != shown_) {
            shown_ = r->outcome;
            const std::string key = keyFor(shown_);
            if (key.empty())
                t->setText("");
            else
                t->setText(TextLocalization::Get(key));
            // Kept so that a language change can translate the same message again without waiting
            // for a new outcome.
            key_ = key;
            // Good news in the text colour, the rest in the accent so it is seen.
            t->color = shown_ == BugReport::Outcome::SENT || shown_ == BugReport::Outcome::SENDING
                           ? uikit::palette().text
                           : uikit::palette().accent;
        }
        // Outside the change test, so the button is set from the outcome on every frame, including
        // the first one, when nothing has changed yet.
        if (Button* b = send.get()) b->interactable = shown_ != BugReport::Outcome::SENDING;
    }

    // The handler captures this, so its subscription is held as a member and dropped in onDisable.
    // An empty key_ means no message is shown and there is nothing to translate.
    void onEnable() override {
        languageChanged_ = TextLocalization::LocalizationChanged.subscribe([this] {
            if (Text* t = line.get(); t && !key_.empty()) t->setText(TextLocalization::Get(key_));
        });
    }
    void onDisable() override { languageChanged_.reset(); }

private:
    // The outcome the line shows now. It is left out of the copy constructor, so a copy starts
    // from NONE and its first lateUpdate writes any other outcome its report already has.
    BugReport::Outcome shown_ = BugReport::Outcome::NONE;
    std::string key_;
    Subscription languageChanged_;
};

// The bug-report page: summary, reply address and details, the send button
// and the result line. Fields are single lines with the usual editing keys;
// the limits keep a report to what the service stores.
void bugReportPage(GameObject& screens, const Ref<UIScreenManager>& nav) {
    const uikit::Palette& p = uikit::palette();
    // Not the page shown at the start: the last argument is true for the About page alone.
    GameObject& page = menukit::page("Bug report", screens, false);
    menukit::titleBar(page, "BUG_TITLE", [nav] {
        if (UIScreenManager* m = nav.get()) m->HistoryBack();
    });
    menukit::text("Intro", page, 240, 180, 1440, 80, "BUG_INTRO", 36, p.mutedText, false,
                  TextAnchor::MiddleLeft);

    struct Row {
        const char* name;
        const char* labelKey;
        const char* hintKey;
        int limit;
    };
    // The order is relied on below, where fields 0, 1 and 2 become the report's Summary, Mail and
    // Details.
    const Row rows[] = {{"Summary", "BUG_SUMMARY", "BUG_SUMMARY_HINT", 100},
                        {"Mail", "BUG_MAIL", "BUG_MAIL_HINT", 120},
                        {"Details", "BUG_DETAILS", "BUG_DETAILS_HINT", 2000}};
    InputField* fields[3] = {};
    float y = 300;
    for (int i = 0; i < 3; ++i) {
        menukit::text(std::string(rows[i].name) + " label", page, 240, y, 400,
                      uikit::kControlHeight, rows[i].labelKey, 40, p.text, true);
        InputField& f = uikit::inputField(rows[i].name, page, 660, y, 1020, rows[i].hintKey);
        menukit::localize(*f.placeholder->getComponent<Text>());
        f.characterLimit = rows[i].limit;
        fields[i] = &f;
        // The rows stand at 300, 436 and 572, which leaves the send button its place at 720.
        y += 136;
    }

    auto& report = page.addComponent<BugReport>();
    report.Summary = fields[0];
    report.Mail = fields[1];
    report.Details = fields[2];
    Ref<BugReport> reportRef(&report);
    Button& send = menukit::button("Send", page, 660, 720, 440, "BUG_SEND", true, [reportRef] {
        if (BugReport* r = reportRef.get()) r->commandSend();
    });
    // Built empty: BugReportResult writes it once the report has an outcome other than NONE.
    Text& result = uikit::label("Result", page, 660, 850, 1020, 112, "", 36, p.text, false,
                                TextAnchor::UpperLeft);
    auto& shown = page.addComponent<BugReportResult>();
    shown.report = &report;
    shown.line = &result;
    shown.send = &send;
}

}  // namespace

void buildInfosScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    const menukit::SceneRoot root = menukit::sceneRoot(LoadScene::SCENE_INFOS);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();
    const Ref<UIScreenManager> nav(&manager);
    // Counts the pages made by infoPage, which carry the footer; the bug report page has none and
    // is left out. It has to follow the number of infoPage calls for the last Next to be disabled.
    constexpr int kPages = 3;

    // Filled by the first infoPage call and then shared by the title bars of all three pages and
    // by Escape on the first one, so it must be used only after that call.
    std::function<void()> back;
    auto infoPage = [&](const std::string& name, int index) -> GameObject& {
        GameObject& page = menukit::page(name, screens, index == 0);
        if (!back) back = menukit::callHome(page);
        menukit::titleBar(page, "INFOS_TITLE", back);
        pageFooter(page, nav, index, kPages);
        return page;
    };

    GameObject& about = infoPage("About", 0);
    picture("Emblem", about, "emblem", 160, 220, 300);
    uikit::label("Version", about, 120, 540, 380, 64, versionLabel(), 36, p.mutedText, false,
                 TextAnchor::MiddleCenter);
    pageText(about, "INFOS_ABOUT", "INFOS_ABOUT_TEXT");
    // Escape on the first page runs the same action as its title bar's back button, so the
    // screen's own handling is switched off to keep one press from doing two things.
    about.getComponent<UIScreen>()->backOnEscape = false;
    about.addComponent<EscapeAction>().action = back;

    GameObject& credits = infoPage("Credits", 1);
    picture("Board", credits, "SIMPLEWOOD", 120, 300, 380);
    pageText(credits, "INFOS_CREDITS", "INFOS_CREDITS_TEXT");

    GameObject& links = infoPage("Links", 2);
    picture("Emblem", links, "emblem", 160, 220, 300);
    pageText(links, "INFOS_LINKS", "");
    bool all = linkButton("Maker site", links, 330, "INFOS_MAKER_SITE", kMakerSiteKey);
    // The call stands left of && on purpose: with all first, one unset address would skip the call
    // and the remaining buttons would not be built. An unset first link still gives three buttons
    // and all == false.
    all = linkButton("Product site", links, 470, "INFOS_WEBSITE", kProductSiteKey) && all;
    all = linkButton("Social page", links, 610, "INFOS_SOCIAL", kSocialPageKey) && all;
    // Where a player with a problem looks: beside the ways to reach us.
    menukit::button("Report a problem", links, 1340, 330, 460, "INFOS_REPORT_BUG", false, [nav] {
        if (UIScreenManager* m = nav.get()) m->EnableScreen("Bug report");
    });
    if (!all)
        menukit::text("Unset", links, kTextX, 750, kTextW, 100, "INFOS_LINK_UNSET", 32, p.mutedText,
                      false, TextAnchor::UpperLeft);

    // The button on the links page finds this page by its name, "Bug report", when pressed, so
    // building it after the button does no harm.
    bugReportPage(screens, nav);

    menukit::loadingPage(canvas, screens);
}
