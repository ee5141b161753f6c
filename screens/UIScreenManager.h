#pragma once
// The pages of a menu scene and their Back history.
//
// The manager's direct children that carry a UIScreen are its pages, in child
// order; exactly one of them is active after any navigation. Every page shown
// pushes the one it replaces onto the history, and asking for the page on top
// of the history is taken as a Back, so going forth and back between two pages
// never grows it. A Back on an empty history shows page 0.
//
// Right after start the history holds 0 and then defaultPage, so a first Back
// on the home page shows the home page again and a second one page 0.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "util/ReadableStack.h"

class UIScreen;

class UIScreenManager : public engine::CloneableComponent<UIScreenManager> {
public:
    // Filled at start from the children.
    std::vector<engine::Ref<UIScreen>> screens;
    std::int32_t currentPage = 0;
    ReadableStack<std::int32_t> history;
    std::int32_t defaultPage = 0;  // the home page, set by the scene

    // Shows page i; out-of-range requests are ignored.
    void EnableScreen(int i);
    // The page whose object is named s exactly; the last of several wins, and
    // an unknown name is ignored.
    void EnableScreen(const std::string& s);
    // A page of this manager, by identity; any other is ignored.
    void EnableScreen(const UIScreen& screen);
    void HistoryBack();
    void NextPage();
    void PreviousPage();
    void GoHome();

    // Escape goes back once per press: the page shown by a Back must not take
    // the same release as a second Back.
    bool wentBackOnEscapeThisFrame() const;
    void backOnEscape();

protected:
    void start() override;

private:
    int pageCount() const { return static_cast<int>(screens.size()); }
    // Activates page i and hides every other one.
    void showOnly(int i);

    std::uint64_t escapeBackFrame_ = UINT64_MAX;
};
