#pragma once
// The interface passes over the world's canvases: layout (after the updates),
// drawing (in the render hook) and raycasts (for the pointer router). Canvases
// are taken in sortOrder, then creation order; within a canvas, parents draw
// before children and later siblings over earlier ones, so the topmost target
// is the last one drawn.
#include <vector>

#include "engine/render/Geometry.h"

namespace engine {

class World;
class Graphics;
class GameObject;
class Canvas;

class UiSystem {
public:
    static std::vector<Canvas*> canvases(const World& world);
    static void layout(const World& world);
    static void draw(const World& world, Graphics& graphics);
    // Objects whose raycast-target graphic contains the screen point (pixels,
    // y up), topmost first.
    static std::vector<GameObject*> raycast(const World& world, Vec2 screenPoint);
};

}  // namespace engine
