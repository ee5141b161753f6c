#pragma once
// Resets the host-room role to host: stored "imclient" := 0 (saved) each time
// it is enabled and on initVAlue(). A room button sets it to 1.
#include "engine/core/Component.h"

class InitValue : public engine::CloneableComponent<InitValue> {
public:
    void initVAlue();

protected:
    void onEnable() override { initVAlue(); }
};
