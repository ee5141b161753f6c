/*
 * Keeps a list of buttons in step with the rooms the host-room client reports. A changed list
 * clears and rebuilds the buttons, dropped rooms only prune them, and a filled room loses its one
 * button. No separate record is kept: a button is found again by its object name, which must stay
 * equal to the room's name.
 */
#include "online/AddNewElement.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "online/ButtonClick.h"
#include "online/LoginInterface.h"
#include "online/RoomNames.h"

void AddNewElement::onEnable() {
    engine::GameObject* holder = onlineManager.get();
    LoginInterface* lobby = holder ? holder->getComponent<LoginInterface>() : nullptr;
    // Nothing is subscribed in this case, and the client is looked for again only at the next
    // enable.
    if (!lobby) return;
    const engine::Ref<LoginInterface> from(lobby);
    lobby_.add(lobby->roomsChanged.subscribe([this, from] {
        clearElement();
        if (LoginInterface* l = from.get()) AddElement(l->TakeRoomList());
    }));
    lobby_.add(lobby->roomsDropped.subscribe([this, from] {
        if (LoginInterface* l = from.get()) RefreshList(l->TakeRoomList());
    }));
    lobby_.add(
        lobby->roomFilled.subscribe([this](const std::string& room) { RemoveElement(room); }));
}

void AddNewElement::onDisable() {
    lobby_.clear();
}

// Existing buttons are not checked for, so a name already listed would get a second one; the
// roomsChanged handler clears the list first.
void AddNewElement::AddElement(const std::vector<std::string>& names) {
    engine::GameObject* model = elementButton.get();
    engine::GameObject* parent = parentButton.get();
    if (!model || !parent) {
        engine::Log::error("AddNewElement: no button model or no place for the buttons");
        return;
    }
    for (const std::string& name : names) {
        if (name == RoomNames::kHostLobby) continue;
        engine::GameObject& copy = engine::GameObject::instantiate(*model, parent);
        copy.setName(name);
        // A room's name is whatever its host typed: shown as plain text.
        if (auto* label = copy.getComponentInChildren<engine::Text>(true)) label->setText(name);
        if (auto* click = copy.getComponent<ButtonClick>()) click->onlineManager = onlineManager;
        if (auto* rt = copy.getComponent<engine::RectTransform>()) rt->localScale = {1.1f, 1.1f};
        // Activation comes last, so that a copy of an inactive model has its name, label and
        // onlineManager set before it becomes active.
        copy.setActive(true);
    }
}

void AddNewElement::clearElement() {
    engine::GameObject* parent = parentButton.get();
    if (!parent) return;
    // The list is copied, so destroying buttons cannot disturb the loop over them.
    const std::vector<engine::GameObject*> buttons = parent->children();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) (*it)->destroy();
}

engine::GameObject* AddNewElement::button(const std::string& name) const {
    engine::GameObject* parent = parentButton.get();
    if (!parent) return nullptr;
    // A button asked to go may still be among the children; skipping it lets a newer one of the
    // same name be found.
    for (engine::GameObject* child : parent->children())
        if (child->name() == name && !child->destroyRequested()) return child;
    return nullptr;
}

void AddNewElement::RemoveElement(const std::string& name) {
    engine::Log::info("Removing " + name);
    engine::GameObject* b = button(name);
    if (!b) {
        engine::Log::warning("Remove error : " + name + " not found");
        return;
    }
    b->destroy();
}

void AddNewElement::RefreshList(const std::vector<std::string>& names) {
    engine::GameObject* parent = parentButton.get();
    if (!parent) return;
    const std::vector<engine::GameObject*> buttons = parent->children();
    // With buttons A, B and C and the names A and C, only B goes; an empty list of names removes
    // them all.
    for (engine::GameObject* b : buttons) {
        if (b->destroyRequested()) continue;
        if (std::find(names.begin(), names.end(), b->name()) != names.end()) continue;
        engine::Log::info("Destroy This" + b->name());
        b->destroy();
    }
}
