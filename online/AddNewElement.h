#pragma once
// The host-room lobby's room buttons: one copy of `elementButton` per room,
// named after the room and labelled with its name, under `parentButton`;
// each button's ButtonClick gets `onlineManager` (the object carrying the
// host-room client). "The Lobby" never gets a button. Removals only touch
// the buttons under `parentButton`, whatever else in the scene bears a
// room's name. While enabled it follows the host-room client on
// `onlineManager`: its list of rooms, rooms gone and rooms filled.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class AddNewElement : public engine::CloneableComponent<AddNewElement> {
public:
    engine::Ref<engine::GameObject> elementButton;
    engine::Ref<engine::GameObject> parentButton;
    engine::Ref<engine::GameObject> onlineManager;

    void AddElement(const std::vector<std::string>& names);
    void clearElement();
    void RemoveElement(const std::string& name);
    // Drops the buttons of rooms no longer in `names`; adds none.
    void RefreshList(const std::vector<std::string>& names);


protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::SubscriptionSet lobby_;
    engine::GameObject* button(const std::string& name) const;
};
