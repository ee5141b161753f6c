#include "online/DrawManagerOnline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "online/OnlineGameLink.h"
#include "online/SmartFoxManager.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"

namespace {

bool online() {
    const Match* match = findMatch();
    return match && match->online();
}

// The draw steps travel on the preset-room connection only: the host-room
// lobby reads their codes as a pause and a give-up.
bool carriesDraws() {
    if (!OnlineGameLink::hostRoomGame()) return true;
    engine::Log::info("Draw step not sent: a host-room game has no draw codes");
    return false;
}

// Sets the rectangle's turn in the world (the sum of its own and its
// parents') to `degrees`.
void setWorldRotation(engine::RectTransform& rt, float degrees) {
    float parents = 0.0f;
    for (engine::RectTransform* p = rt.parentRect(); p; p = p->parentRect())
        parents += p->localRotation;
    rt.localRotation = degrees - parents;
}

}  // namespace

void DrawManagerOnline::onEnable() {
    if (!online()) return;
    const bool draws = carriesDraws();
    if (turnsToFaceBlack && Board4::getInstance().nonHumanPlayer == Board::PAWN_IS_WHITE)
        if (auto* rt = gameObject().getComponent<engine::RectTransform>())
            setWorldRotation(*rt, 180.0f);
    if (!draws) return;
    SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_PROPOSE_DRAW, 0, 0, 0, 0);
}

void DrawManagerOnline::AcceptDrawOnline(int player) {
    if (!online() || !carriesDraws()) return;
    if (player == Board::PAWN_IS_WHITE)
        SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_ACCEPT_DRAW_WHITE, 0, 0,
                                                     0, 0);
    else if (player == Board::PAWN_IS_BLACK)
        SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_ACCEPT_DRAW_BLACK, 0, 0,
                                                     0, 0);
}

void DrawManagerOnline::RefuseDrawOnline(int player) {
    if (!online() || !carriesDraws()) return;
    if (player == Board::PAWN_IS_WHITE)
        SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_REFUSE_DRAW_WHITE, 0, 0,
                                                     0, 0);
    else if (player == Board::PAWN_IS_BLACK)
        SmartFoxManager::getInstance().SendMoveEvent(SmartFoxManager::CODE_REFUSE_DRAW_BLACK, 0, 0,
                                                     0, 0);
}
