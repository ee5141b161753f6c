/*
 * Draws and retires the trail of one point in answer to the main board's events. A step empties
 * the last turn's container, then the point it left draws new copies; a change of player moves
 * those copies to the last turn's container, and the end of the game empties both. The
 * subscriptions last only while the component is enabled.
 */
#include "board_view/ComboFX.h"

#include <vector>

#include "board_view/FxGlobalManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "rules/match/Match.h"

void ComboFX::onEnable() {
    Board& board = matchBoard(*this);
    subs_.add(
        board.onPawnMovedPositionRotation.subscribe([this](int c, int r, float angle, int count) {
            onPawnMovedPositionRotation(c, r, angle, count);
        }));
    subs_.add(board.onPlayerSwitched.subscribe([this](int p) { keepAsLastTurn(p); }));
    subs_.add(board.onGameOver.subscribe([this](int w) { clearFX(w); }));
}

void ComboFX::onDisable() {
    subs_.clear();
}

namespace {

void destroyChildren(engine::GameObject* c) {
    if (!c) return;
    // A copy of the list, so the loop stays valid if destroying a child alters the original.
    const std::vector<engine::GameObject*> children = c->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->destroyRequested()) (*it)->destroy();
}

}  // namespace

void ComboFX::onPawnMovedPositionRotation(int fromcol, int fromrow, float angle, int count) {
    // Any step on the board: the last turn has been seen.
    destroyChildren(lastTurn.get());
    // Comes after the clearing: a step from any point ends the old trail, but only the point left
    // draws.
    if (fromcol != col || fromrow != row) return;
    FxGlobalManager* fx = gameObject().getComponent<FxGlobalManager>();
    const engine::RectTransform* rt = gameObject().getComponent<engine::RectTransform>();
    if (!fx || !rt) return;
    fx->DrawLigne(rt->position(), static_cast<int>(angle), count);
}

void ComboFX::clearFX(int) {
    destroyChildren(container.get());
    destroyChildren(lastTurn.get());
}

void ComboFX::keepAsLastTurn(int unUsed) {
    engine::GameObject* from = container.get();
    engine::GameObject* to = lastTurn.get();
    if (!from || !to || to == from) {
        clearFX(unUsed);
        return;
    }
    std::vector<engine::GameObject*> ending;
    for (engine::GameObject* o : from->children())
        if (!o->destroyRequested()) ending.push_back(o);
    // Must precede the clearing below: otherwise the second point to hear the event would destroy
    // the trail the first had just moved.
    if (ending.empty()) return;  // another point has moved it already
    // The turn's first step emptied lastTurn; anything there is older still.
    destroyChildren(to);
    for (engine::GameObject* o : ending) o->setParent(to);
}
