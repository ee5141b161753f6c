#pragma once
// Keeps a text label in the selected language.
//
// The label's design-time text is its key (unless `key` is set): the first
// refresh takes it, and every refresh shows the key's text. A key without a
// text, or with an empty one, leaves the label as it is. Refreshes when
// enabled, when started and on every language change; the subscription is
// made on waking and dropped on destruction, so a label on a hidden page is
// up to date when the page opens. Texts of the table are read as the game's
// markup; a key shown for want of a text keeps the label's own way, so a
// plain text (a name set by code) is never read as markup.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

class TextLocalize : public engine::CloneableComponent<TextLocalize> {
public:
    std::string key;
    // The label on the same object, taken on waking.
    engine::Ref<engine::Text> label;

    // Shows text on the label; a null or empty text leaves it unchanged.
    void value(std::string_view text);

    // The LocalizationChanged callback.
    void OnLocalize();

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;

private:
    engine::SubscriptionSet subscriptions_;
    // The key was taken from a label that read its text as markup.
    bool keyIsMarkup_ = false;
};
