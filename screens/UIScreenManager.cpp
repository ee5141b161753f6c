#include "screens/UIScreenManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "screens/UIScreen.h"

void UIScreenManager::start() {
    screens.clear();
    for (engine::GameObject* child : gameObject().children())
        if (UIScreen* page = child->getComponent<UIScreen>()) screens.emplace_back(page);
    for (int k = 0; k < pageCount(); ++k) {
        screens[k]->pageID = k;
        screens[k]->pageNumbers = pageCount();
    }
    if (defaultPage < 0 || defaultPage >= pageCount()) {
        // A home page that does not exist would be pushed and later shown as
        // no page at all; keep the history to real pages.
        engine::Log::warning("UIScreenManager on '" + name() + "': default page " +
                             std::to_string(defaultPage) + " is not one of its " +
                             std::to_string(pageCount()) + " pages");
        return;
    }
    EnableScreen(defaultPage);
    history.push_back(defaultPage);
}

void UIScreenManager::EnableScreen(int i) {
    if (i < 0 || i >= pageCount()) return;
    if (!history.empty() && history.back() == i) {
        HistoryBack();
        return;
    }
    history.push_back(currentPage);
    // Before showing: a page may go on to another one as it is shown, and
    // that navigation must start from this page.
    currentPage = i;
    showOnly(i);
}

void UIScreenManager::EnableScreen(const std::string& s) {
    int found = -1;
    for (int k = 0; k < pageCount(); ++k)
        if (screens[k] && screens[k]->gameObject().name() == s) found = k;
    if (found >= 0) EnableScreen(found);
}

void UIScreenManager::EnableScreen(const UIScreen& screen) {
    int found = -1;
    for (int k = 0; k < pageCount(); ++k)
        if (screens[k].get() == &screen) found = k;
    if (found >= 0) EnableScreen(found);
}

void UIScreenManager::HistoryBack() {
    // Only real pages and the initial 0 are ever pushed, so the popped index
    // needs no range test; an empty history gives 0.
    const std::int32_t page = history.Depile();
    currentPage = page;
    showOnly(page);
}

void UIScreenManager::NextPage() {
    EnableScreen(currentPage + 1);
}

void UIScreenManager::PreviousPage() {
    EnableScreen(currentPage - 1);
}

void UIScreenManager::GoHome() {
    EnableScreen(defaultPage);
}

bool UIScreenManager::wentBackOnEscapeThisFrame() const {
    return escapeBackFrame_ == time().frameCount();
}

void UIScreenManager::backOnEscape() {
    escapeBackFrame_ = time().frameCount();
    HistoryBack();
}

void UIScreenManager::showOnly(int i) {
    // Hide first: the page that opens must not see the old one still up (its
    // enable hook may look for the active page).
    for (int k = 0; k < pageCount(); ++k)
        if (screens[k] && k != i) screens[k]->gameObject().setActive(false);
    if (i >= 0 && i < pageCount() && screens[i]) screens[i]->gameObject().setActive(true);
}
