#pragma once
// The online components of a game scene, for the scene builders: an inactive
// object "OnlineManager" under `parent` holding OnlineController and
// DisableRemotePlayer, a CheckerManagerOnline on `parent` that switches it on
// in online games only, and a DrawManagerOnline on the game controller's
// draw dialog. The draw dialog's accept and refuse buttons of each half are
// still to be bound to AcceptDrawOnline / RefuseDrawOnline of that half's
// player, next to the game controller's own operations.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class CheckerManagerOnline;
class DrawManagerOnline;

struct OnlineGameObjects {
    engine::Ref<engine::GameObject> onlineManager;
    engine::Ref<CheckerManagerOnline> checker;
    engine::Ref<DrawManagerOnline> draw;  // none without a draw dialog
};

OnlineGameObjects addOnlineGameComponents(engine::GameObject& parent,
                                          engine::GameObject* drawDialog);
