#pragma once
// The chat panel's helper: printSystemMessage() adds a grey line of the game
// to the chat label. Sending goes through the online screen manager
// (OnlineUIManager::SendMessageChat); the two send operations here have no
// effect.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "screens/UserDialog.h"

class SendMessageAction : public engine::CloneableComponent<SendMessageAction> {
public:
    engine::Ref<engine::InputField> chatInput;
    engine::Ref<engine::Text> chatText;

    void SendMessageChat() {}
    void OnSendMessageButtonClick() {}
    void printSystemMessage(const std::string& message);
};

// The dialog panel of the online screens: a plain UserDialog.
class OnLineDialog : public engine::CloneableComponent<OnLineDialog, UserDialog> {};
