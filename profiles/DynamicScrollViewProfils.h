#pragma once
// The profiles screen: one row per stored name in a scrolled grid, a field
// and a button to add a name, and the drop-down that picks the main player
// (the device owner's profile, stored under "MainPlayer" for online play).
//
// Each time the screen is enabled it reloads the store, rebuilds the rows,
// refills the drop-down and shows the main player. Rows are copies of `item`
// (see SupprList.h for what a row holds).
//
// Adding refuses, without adding a row or a profile: an empty name, a name
// that equals a profile's name but for letter case (`found` is then set), and
// a name holding ";", which the stored list cannot keep; for that one
// `nameHint` is shown (the scene puts a label with kSeparatorHintKey there)
// until the next addition is tried.
//
// The drop-down's caption normally shows the stored main player. A caption
// that is not a profile name (the scene's design-time text, a profile deleted
// since) gives way to the stored main player when that one is still a
// profile, and to the first profile otherwise, which is then stored.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "profiles/PersitanceChecker.h"
#include "profiles/Profil.h"

class DynamicScrollViewProfils : public engine::CloneableComponent<DynamicScrollViewProfils> {
public:
    static constexpr float kContentWidth = 410.0f;
    static constexpr float kScrollSeconds = 0.2f;
    // The localization key of the label that `nameHint` holds.
    static constexpr const char* kSeparatorHintKey = "PROFILE_NAME_NO_SEMICOLON";

    std::int32_t noOfItems = 10;
    bool found = false;  // the last name tried was already a profile
    bool isMainInListPlayer = true;
    std::string joueurMaitre;              // the main player as the caption last showed it
    Profil Profils{""};                    // the profile being added
    std::vector<std::string> listeName;    // the drop-down's options
    engine::Ref<engine::GameObject> item;  // the row template
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::Text> textNbrVictoire;
    engine::Ref<engine::Text> nameCreate;  // the name typed for a new profile
    engine::Ref<engine::Text> playerMain;  // the drop-down's caption
    engine::Ref<engine::Dropdown> listPlayersDropdown;
    engine::Ref<engine::GridLayoutGroup> gridLayout;  // holds the rows
    engine::Ref<engine::RectTransform> scrollContent;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<PersitanceChecker> pers;
    engine::Ref<engine::GameObject> nameHint;  // shown while a name is refused for its ";"

    // The create button: adds the name `nameCreate` shows.
    void AddNewElement();
    // The drop-down's change: stores the caption's name as the main player.
    void SetJoueurMaitre();
    // Refills the drop-down with the profile names and settles its caption.
    void setListPlayers();
    // Stores the first profile as main player when none is, and shows it.
    void InitJoueurMaitre();
    // Sizes the content to the rows the grid holds.
    void SetContentHeight();

protected:
    void onEnable() override;

private:
    void refresh();
    void rebuildRows();
    void createRow(const std::string& name);
    void showCaption(const std::string& name);
    bool isListed(const std::string& name) const;
    engine::Task scrollTo(float duration, float from, float to);
};
