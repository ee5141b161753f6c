#pragma once
// Every scene of the game, registered by name with the scene manager.
#include <string>

#include "engine/core/SceneManager.h"

void registerScenes(engine::SceneManager& scenes);

// The scene the game starts at without --scene: "start" once it is
// registered, the developer sandbox until then.
std::string defaultStartScene(const engine::SceneManager& scenes);
