/*
 * Redraws pawns and marks from their own components, then empties the trail containers and replays
 * the given steps through the same ComboFX handler that the board's events use.
 */
#include "board_view/BoardRedraw.h"

#include <algorithm>

#include "board_view/ComboFX.h"
#include "board_view/Spot.h"
#include "board_view/Status.h"
#include "engine/core/GameObject.h"

void redrawBoardView(engine::GameObject& boardRoot, const std::vector<TrailStep>& turnSteps) {
    for (Spot* s : boardRoot.getComponentsInChildren<Spot>(true)) s->redraw();
    for (Status* s : boardRoot.getComponentsInChildren<Status>(true)) s->redraw();

    const std::vector<ComboFX*> points = boardRoot.getComponentsInChildren<ComboFX>(true);
    // The points usually share one container: clear each container once.
    std::vector<engine::GameObject*> cleared;
    // Clearing has to finish before the replay below, or it would remove the new trails too.
    for (ComboFX* p : points) {
        engine::GameObject* container = p->container.get();
        if (!container || std::find(cleared.begin(), cleared.end(), container) != cleared.end())
            continue;
        cleared.push_back(container);
        p->clearFX(0);
    }
    // Each step is offered to every point; the handler returns unless col and row are its own.
    for (const TrailStep& step : turnSteps)
        for (ComboFX* p : points)
            p->onPawnMovedPositionRotation(step.col, step.row, step.angle, step.count);
}
