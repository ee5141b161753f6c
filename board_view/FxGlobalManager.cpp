/*
 * Builds the trail of one step by cloning a template and laying each clone over the point's cell.
 * The number of clones follows the step's number, and the angle decides both rotation and scale.
 * Size comes from the anchors first, then the world position is set last.
 */
#include "board_view/FxGlobalManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using engine::GameObject;
using engine::RectTransform;

void FxGlobalManager::DrawLigne(engine::Vec2 coordinate, int teta, int phase) {
    if (!fxOn || phase <= 0) return;
    GameObject* line = go1.get();
    GameObject* parent = FxContainer.get();
    const RectTransform* own = gameObject().getComponent<RectTransform>();
    if (!line || !parent || !own) {
        engine::Log::warning("FxGlobalManager on " + gameObject().name() +
                             ": line picture, container or RectTransform missing");
        return;
    }
    // Step 2 stacks two copies; step 5 is held to three.
    const int copies = std::min(phase, kMostCopies);
    const bool diagonal = teta % 90 != 0;
    // Both horizontal anchors share this centre, so the width comes from sizeDelta alone: a cell
    // from 0.05 to 0.15 gives 0.10.
    const float centreX = (own->anchorMin.x + own->anchorMax.x) * 0.5f;
    for (int i = 0; i < copies; ++i) {
        GameObject& copy = GameObject::instantiate(*line, parent);
        copy.setActive(true);  // the template usually waits hidden
        RectTransform* rt = copy.getComponent<RectTransform>();
        if (!rt) rt = &copy.addComponent<RectTransform>();
        rt->anchorMin = {centreX, own->anchorMin.y};
        rt->anchorMax = {centreX, own->anchorMax.y};
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {};
        rt->sizeDelta = {};
        if (rt->height() <= 0.0f) rt->sizeDelta.y = own->height();  // a point without a cell
        // Needs the final height, hence after the fallback above: a cell 100 high gives a width of
        // about 344, drawn 155 wide on a straight step.
        rt->sizeDelta.x = kTrailAspect * rt->height();
        rt->localRotation = static_cast<float>(teta);
        rt->localScale = diagonal ? kDiagonalScale : kStraightScale;
        rt->setPosition(coordinate);
        for (engine::Graphic* g : copy.getComponentsInChildren<engine::Graphic>(true))
            g->raycastTarget = false;
    }
}
