/*
 * Shows the stored profiles as rows and as drop-down options, and keeps the main player's stored
 * name and the caption in step. Each enabling runs the full chain: load the store, rebuild the
 * rows, refill the options, then show the stored main player. Adding a name takes a shorter path
 * that appends one row, saves the store and refills the options. Both paths take names from the
 * store's profilList, so it must be up to date before the drop-down is refilled.
 */
#include "profiles/DynamicScrollViewProfils.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "profiles/LowerCase.h"

void DynamicScrollViewProfils::onEnable() {
    refresh();
}

void DynamicScrollViewProfils::refresh() {
    if (engine::GameObject* hint = nameHint.get()) hint->setActive(false);
    PersitanceChecker* store = pers.get();
    if (!store) {
        engine::Log::error("DynamicScrollViewProfils on " + name() + ": no profile store set");
        return;
    }
    // Comes first because the rows and the drop-down names are both read from the list it loads.
    store->Initialize();
    rebuildRows();
    setListPlayers();
    // Runs after the refill, since showCaption() can only select an option that already exists. A
    // stored name replaces a caption that setListPlayers() kept.
    InitJoueurMaitre();
}

void DynamicScrollViewProfils::rebuildRows() {
    engine::GridLayoutGroup* grid = gridLayout.get();
    if (!grid) {
        engine::Log::error("DynamicScrollViewProfils on " + name() + ": no grid for the rows");
        return;
    }
    // Destruction waits for the frame's end: the old rows are hidden at once
    // so they are neither drawn nor laid out next to the new ones meanwhile.
    for (engine::GameObject* row : std::vector(grid->gameObject().children())) {
        row->setActive(false);
        row->destroy();
    }
    // pers is not checked here: refresh(), the only caller, returns early without a store.
    for (const Profil& p : pers->profilList) createRow(p.playerName);
    SetContentHeight();
}

void DynamicScrollViewProfils::createRow(const std::string& rowName) {
    if (rowName.empty()) return;
    engine::GameObject* templ = item.get();
    engine::GridLayoutGroup* grid = gridLayout.get();
    if (!templ || !grid) {
        engine::Log::error("DynamicScrollViewProfils on " + name() + ": no row template or grid");
        return;
    }
    engine::GameObject& row = engine::GameObject::instantiate(*templ, &grid->gameObject());
    if (auto* rt = row.getComponent<engine::RectTransform>()) rt->localScale = {1.0f, 1.0f};
    row.setActive(true);
    for (engine::Text* label : row.getComponentsInChildren<engine::Text>(true))
        if (label->gameObject().name() == "NamePlayer") label->setText(rowName);
}

// Counts only children not marked for destruction, because rows dropped by rebuildRows() stay in
// the grid until the frame ends. With cells 50 high and a spacing of 10, three rows give 3 * 50 +
// 2 * 10 = 170.
void DynamicScrollViewProfils::SetContentHeight() {
    engine::RectTransform* content = scrollContent.get();
    engine::GridLayoutGroup* grid = gridLayout.get();
    if (!content || !grid) {
        engine::Log::error("DynamicScrollViewProfils on " + name() +
                           ": no content or grid to size");
        return;
    }
    const auto& children = grid->gameObject().children();
    const auto rows = static_cast<float>(
        std::count_if(children.begin(), children.end(),
                      [](engine::GameObject* c) { return !c->destroyRequested(); }));
    // No row is no height, not minus one spacing.
    const float height = rows == 0 ? 0.0f : rows * grid->cellSize.y + (rows - 1) * grid->spacing.y;
    content->setSize({kContentWidth, height});
}

// Compares exactly, letter case included, unlike the duplicate test in AddNewElement(). listeName
// must be filled first.
bool DynamicScrollViewProfils::isListed(const std::string& candidate) const {
    return std::find(listeName.begin(), listeName.end(), candidate) != listeName.end();
}

void DynamicScrollViewProfils::showCaption(const std::string& shown) {
    engine::Dropdown* dropdown = listPlayersDropdown.get();
    if (dropdown) {
        const auto it = std::find(dropdown->options.begin(), dropdown->options.end(), shown);
        if (it != dropdown->options.end()) {
            // Selecting the option also marks it in the open list.
            dropdown->setValueWithoutNotify(static_cast<int>(it - dropdown->options.begin()));
        }
    }
    // Written even when no option matches, so an empty or unlisted name still replaces the old
    // text.
    if (engine::Text* caption = playerMain.get()) caption->setText(shown);
}

void DynamicScrollViewProfils::setListPlayers() {
    PersitanceChecker* store = pers.get();
    if (!store) return;
    listeName = store->names();
    // Read before the options change: replacing them moves the caption to
    // the first option.
    engine::Text* caption = playerMain.get();
    joueurMaitre = caption ? caption->text() : std::string();
    if (engine::Dropdown* dropdown = listPlayersDropdown.get()) {
        dropdown->clearOptions();
        dropdown->addOptions(listeName);
    }
    // The caption wins if listed, then the stored name, then the first profile. With profiles Ann
    // and Bob, a caption "Choose" and a stored "Bob" show Bob; a stored "Zed" shows Ann and stores
    // her.
    if (isListed(joueurMaitre)) {
        showCaption(joueurMaitre);
        return;
    }
    const std::string stored =
        engine::Settings::instance().getString(PersitanceChecker::KEY_MAIN_PLAYER);
    if (isListed(stored)) {
        showCaption(stored);
        return;
    }
    engine::Log::info("PRUTTT : " + joueurMaitre);
    showCaption(listeName.empty() ? std::string() : listeName.front());
    // Reads the name back from the caption, so showCaption() has to run before it. An empty list
    // stores an empty name.
    SetJoueurMaitre();
}

void DynamicScrollViewProfils::SetJoueurMaitre() {
    engine::Text* caption = playerMain.get();
    if (!caption) {
        engine::Log::error("DynamicScrollViewProfils on " + name() + ": no caption to read");
        return;
    }
    joueurMaitre = caption->text();
    engine::Settings& settings = engine::Settings::instance();
    settings.setString(PersitanceChecker::KEY_MAIN_PLAYER, joueurMaitre);
    settings.save();
}

void DynamicScrollViewProfils::InitJoueurMaitre() {
    engine::Settings& settings = engine::Settings::instance();
    PersitanceChecker* store = pers.get();
    // Still needed after setListPlayers(), which stores nothing when the caption is already a
    // listed name or when no caption is set.
    if (settings.getString(PersitanceChecker::KEY_MAIN_PLAYER).empty() && store &&
        !store->profilList.empty()) {
        settings.setString(PersitanceChecker::KEY_MAIN_PLAYER,
                           store->profilList.front().playerName);
        settings.save();
    }
    showCaption(settings.getString(PersitanceChecker::KEY_MAIN_PLAYER));
}

void DynamicScrollViewProfils::AddNewElement() {
    if (engine::GameObject* hint = nameHint.get()) hint->setActive(false);
    PersitanceChecker* store = pers.get();
    engine::Text* typed = nameCreate.get();
    if (!store || !typed) {
        engine::Log::error("DynamicScrollViewProfils on " + name() +
                           ": no profile store or name field set");
        return;
    }
    const std::string newName = typed->text();
    if (newName.empty()) return;
    if (!PersitanceChecker::isStorableName(newName)) {
        engine::Log::warning("Profile refused: \"" + newName + "\" holds the list separator");
        if (engine::GameObject* hint = nameHint.get()) hint->setActive(true);
        return;
    }
    found = false;
    // Both sides are lowered, so "ÉLISE" is refused when "élise" exists, while "Elise" is accepted
    // because accents still count.
    const std::string lowered = lowerCased(newName);
    for (const Profil& p : store->profilList) {
        if (lowerCased(p.playerName) == lowered) {
            found = true;
            break;
        }
    }
    if (found) {
        setListPlayers();
        return;
    }
    Profils = Profil(newName);
    createRow(newName);
    // Resized before the scroll starts, so that it moves over content that already includes the
    // new row.
    SetContentHeight();
    if (engine::ScrollRect* scroll = scrollRect.get())
        startTask(scrollTo(kScrollSeconds, scroll->verticalNormalizedPosition(), 0.0f));
    // The list grows before saving and refilling, as both work from it.
    store->profilList.push_back(Profils);
    store->SaveProfil();
    setListPlayers();
}

engine::Task DynamicScrollViewProfils::scrollTo(float duration, float from, float to) {
    const float rate = 1.0f / duration;
    float progress = 0.0f;
    while (true) {
        progress = std::min(1.0f, progress + rate * static_cast<float>(time().deltaTime()));
        // Fetched again on each pass, since the scroll view may disappear between frames.
        engine::ScrollRect* scroll = scrollRect.get();
        if (!scroll) co_return;
        scroll->setVerticalNormalizedPosition(
            std::clamp(from + (to - from) * progress, 0.0f, 1.0f));
        // progress is capped at exactly 1, so the final position written is the target itself,
        // even after a long frame.
        if (progress >= 1.0f) co_return;
        co_await engine::nextFrame();
    }
}
