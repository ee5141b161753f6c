// "Infos": about the game (with its version), credits, links.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/WebBrowser.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Graphic.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenes.h"
#include "screens/UIScreen.h"
#include "screens/UIScreenManager.h"
#include "setup/LoadScene.h"

using namespace engine;

const char* versionLabel() {
    return "Quillon " QUILLON_VERSION;
}

namespace {

constexpr float kTextX = 560;
constexpr float kTextW = 1200;

// The heading and the body of a page, right of the picture column.
void pageText(GameObject& page, const std::string& headingKey, const std::string& bodyKey) {
    const uikit::Palette& p = uikit::palette();
    menukit::text("Heading", page, kTextX, 200, kTextW, 96, headingKey, 52, p.accent, true);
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
    prev.interactable = index > 0;
    uikit::label("Page number", page, 760, 936, 400, 112,
                 std::to_string(index + 1) + " / " + std::to_string(count), 36, p.mutedText, false,
                 TextAnchor::MiddleCenter);
    // The way on stands out while there is one.
    Button& next = menukit::button("Next", page, 1320, 936, 440, "NEXT", index < count - 1, [nav] {
        if (UIScreenManager* m = nav.get()) m->NextPage();
    });
    next.interactable = index < count - 1;
}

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

}  // namespace

void buildInfosScene(SceneBuild& scene) {
    (void)scene;
    const uikit::Palette& p = uikit::palette();
    const menukit::SceneRoot root = menukit::sceneRoot(LoadScene::SCENE_INFOS);
    GameObject& canvas = *root.canvas;
    UIScreenManager& manager = menukit::screens(canvas);
    GameObject& screens = manager.gameObject();
    const Ref<UIScreenManager> nav(&manager);
    constexpr int kPages = 3;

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
    about.getComponent<UIScreen>()->backOnEscape = false;
    about.addComponent<EscapeAction>().action = back;

    GameObject& credits = infoPage("Credits", 1);
    picture("Board", credits, "SIMPLEWOOD", 120, 300, 380);
    pageText(credits, "INFOS_CREDITS", "INFOS_CREDITS_TEXT");

    GameObject& links = infoPage("Links", 2);
    picture("Emblem", links, "emblem", 160, 220, 300);
    pageText(links, "INFOS_LINKS", "");
    bool all = linkButton("Maker site", links, 330, "INFOS_MAKER_SITE", kMakerSiteKey);
    all = linkButton("Product site", links, 470, "INFOS_WEBSITE", kProductSiteKey) && all;
    all = linkButton("Social page", links, 610, "INFOS_SOCIAL", kSocialPageKey) && all;
    if (!all)
        menukit::text("Unset", links, kTextX, 750, kTextW, 100, "INFOS_LINK_UNSET", 32, p.mutedText,
                      false, TextAnchor::UpperLeft);

    menukit::loadingPage(canvas, screens);
}
