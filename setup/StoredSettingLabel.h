#pragma once
// A label that shows the stored text under keyName, read again every frame
// so it follows any write (empty while the key is missing).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

class StoredSettingLabel : public engine::CloneableComponent<StoredSettingLabel> {
public:
    engine::Ref<engine::Text> txt;  // its own text, found when it wakes
    std::string keyName;            // set in the scene

protected:
    void awake() override;
    void update() override;
};
