#include "localization/TextLocalize.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "localization/TextLocalization.h"

void TextLocalize::value(std::string_view text) {
    if (text.empty()) return;
    if (engine::Text* t = label.get()) t->setRichText(std::string(text));
}

void TextLocalize::OnLocalize() {
    engine::Text* t = label.get();
    if (!t) return;
    if (key.empty()) {
        key = t->text();
        keyIsMarkup_ = t->richText();
    }
    if (key.empty()) return;
    const std::string text = TextLocalization::Get(key);
    // Only the table's texts are the game's own markup. The key standing in
    // for a missing text is shown the way the label held it: a name that code
    // set as plain text stays plain.
    if (text == key && !keyIsMarkup_) {
        t->setText(text);
        return;
    }
    value(text);
}

void TextLocalize::awake() {
    if (engine::Text* t = gameObject().getComponent<engine::Text>()) label = t;
    if (!label) engine::Log::warning("TextLocalize on " + name() + " has no text label");
    // The handler runs only while this component lives: the subscription is
    // dropped with it.
    subscriptions_.add(TextLocalization::LocalizationChanged.subscribe([this] { OnLocalize(); }));
}

void TextLocalize::onEnable() {
    OnLocalize();
}

void TextLocalize::start() {
    OnLocalize();
}

void TextLocalize::onDestroy() {
    subscriptions_.clear();
}
