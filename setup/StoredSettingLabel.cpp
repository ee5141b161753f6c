/*
 * Finds the text on its own object when it wakes and copies one stored setting into it at each
 * update; without a text, updates do nothing.
 */
#include "setup/StoredSettingLabel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

void StoredSettingLabel::awake() {
    txt = gameObject().getComponent<engine::Text>();
    if (!txt) engine::Log::warning("StoredSettingLabel on " + name() + ": no text on the object");
}

void StoredSettingLabel::update() {
    if (engine::Text* label = txt.get())
        label->setText(engine::Settings::instance().getString(keyName));
}
