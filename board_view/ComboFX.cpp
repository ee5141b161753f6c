/*
 * Ties one board point to the main board's events while enabled: steps leaving the point go to
 * FxGlobalManager, and a turn change or game over empties the container.
 */
#include "board_view/ComboFX.h"

#include <vector>

#include "board_view/FxGlobalManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "rules/board/Board4.h"

void ComboFX::onEnable() {
    Board4& board = Board4::getInstance();
    subs_.add(
        board.onPawnMovedPositionRotation.subscribe([this](int c, int r, float angle, int count) {
            onPawnMovedPositionRotation(c, r, angle, count);
        }));
    subs_.add(board.onPlayerSwitched.subscribe([this](int p) { clearFX(p); }));
    subs_.add(board.onGameOver.subscribe([this](int w) { clearFX(w); }));
}

// Dropping the subscriptions here keeps a later onEnable from subscribing twice, which would draw
// each trail double.
void ComboFX::onDisable() {
    subs_.clear();
}

void ComboFX::onPawnMovedPositionRotation(int fromcol, int fromrow, float angle, int count) {
    if (fromcol != col || fromrow != row) return;
    FxGlobalManager* fx = gameObject().getComponent<FxGlobalManager>();
    const engine::RectTransform* rt = gameObject().getComponent<engine::RectTransform>();
    if (!fx || !rt) return;
    fx->DrawLigne(rt->position(), static_cast<int>(angle), count);
}

void ComboFX::clearFX(int) {
    engine::GameObject* c = container.get();
    if (!c) return;
    // The loop walks a copy of the list, so it holds even if destroy changes the container's own.
    // Points sharing a container all get the same event, hence the skip of children already
    // marked.
    const std::vector<engine::GameObject*> children = c->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->destroyRequested()) (*it)->destroy();
}

void ComboFX::onCloned(const engine::CloneMap& map) {
    container = map.remap(container);
}
