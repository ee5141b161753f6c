#include "online/SendMessageAction.h"

#include "engine/core/GameObject.h"
#include "engine/render/TextMarkup.h"

void SendMessageAction::printSystemMessage(const std::string& message) {
    engine::Text* label = chatText.get();
    if (!label) return;
    // The line may carry a player's name: escaped, it cannot open a tag.
    label->setRichText(label->text() + "<color=#808080ff>" + engine::escapeMarkup(message) +
                       "</color>\n");
}
