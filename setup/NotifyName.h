#pragma once
// One entry of the set-up screen's player list (people and the computer
// characters). The entry's object is named after the player, a computer
// character under its exact name ("Mixed(AI)"); `itemText` shows the name.
//
// When the list opens (0.2 second after the entry is enabled, so the slot
// button has stored its slot) the entry that names the other slot's player
// is marked unavailable and cannot be pressed.
//
// Picking an entry names the slot being chosen, unless the other slot holds
// the same name, or both slots would be played by the computer: a game set
// up here has at most one computer side and two distinct names. A person can
// always be picked against the computer, whichever slot was named first. A
// refused pick changes nothing and says nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "setup/TextChoixJoueurMgr.h"

class NotifyName : public engine::CloneableComponent<NotifyName> {
public:
    static constexpr float kOpenDelay = 0.2f;  // seconds of game time

    std::int32_t numPlayer = 0;                 // the slot being chosen, read when the list opens
    engine::Ref<engine::Text> label1AModifier;  // slot names, found when it wakes
    engine::Ref<engine::Text> label2AModifier;
    std::string nameplayer;  // this entry's text, at the last pick
    bool isIAmode = false;   // this entry names a computer side
    engine::Ref<engine::Text> itemText;
    engine::Ref<TextChoixJoueurMgr> textChoixjoueurMgr;
    engine::Ref<engine::Image> icoNotDispo;  // the not-available mark

    // The entry is picked.
    void SetNamePlayer();
    // The entry is a theme thumbnail: as SelectBoard, without saving.
    void SetBoardSelected();

    // Compared without regard to ASCII letter case: the five characters, the
    // master and the three level names of older versions.
    static bool isComputerName(std::string_view name);
    // A stored name the game scene seats a computer for: one carrying the
    // characters' mark "(AI)" (the older level names do not).
    static bool marksComputer(std::string_view name);
    static constexpr std::array<std::string_view, 3> kOldComputerNames{"Easy AI", "Medium AI",
                                                                       "Difficult AI"};

protected:
    void awake() override;
    void onEnable() override;

private:
    engine::Task markAvailability();
    void setAvailable(bool available);
};
