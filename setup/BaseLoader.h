#pragma once
// Base of the components that load levels while they live on (the lobby):
// from its start the object survives scene changes, and LoadLevelSimple
// loads a scene as the only one, logging its progress.
#include <string>

#include "engine/core/Component.h"

class BaseLoader : public engine::Component {
protected:
    void start() override;

    // Marks the object to survive scene changes, then lets one frame pass.
    virtual engine::Task Initialize();
    // Loads levelName as the only scene and ends when it is loaded.
    engine::Task LoadLevelSimple(std::string levelName);

private:
    engine::Task begin();
};
