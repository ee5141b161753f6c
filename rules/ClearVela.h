#pragma once
// Forgets the vela registration ("Riatra", saved) each time its object is
// enabled: put it on a screen whose opening ends any series in progress.
#include "engine/core/Component.h"

class ClearVela : public engine::CloneableComponent<ClearVela> {
protected:
    void onEnable() override;
};
