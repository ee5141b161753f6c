#pragma once
// Test aid for online games on a desktop: holding Space releases the pointer
// on `mygobject` every frame, as a finger lifted from it would.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SpotOnline : public engine::CloneableComponent<SpotOnline> {
public:
    engine::Ref<engine::GameObject> mygobject;

    // A remote release only drops the selection of this device's board.
    void OnPointerUpOnline(int col, int row);

protected:
    void update() override;
};
