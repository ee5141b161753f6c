#include "online/DrawManagerOnline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "online/GameSession.h"
#include "online/OnlineGameLink.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"

using gameserver::MoveCode;

namespace {

bool online() {
    const Match* match = findMatch();
    return match && match->online();
}

// The session of the game when it carries draw steps: an older host-room
// peer reads their codes as a pause and a give-up.
GameSession* drawSession(engine::Ref<GameSession>& held) {
    if (!held) held = OnlineGameLink::session();
    GameSession* s = held.get();
    if (!s) {
        engine::Log::warning("Draw step not sent: no online game session");
        return nullptr;
    }
    if (s->reading() == MoveReading::Table) return s;
    engine::Log::info("Draw step not sent: the host-room peer reads no draw codes");
    return nullptr;
}

// Sets the rectangle's turn in the world (the sum of its own and its
// parents') to `degrees`.
void setWorldRotation(engine::RectTransform& rt, float degrees) {
    // Turns add up along the chain of parents, so their sum is taken off the wanted angle: with
    // parents at 90 in total and 180 wanted, the own turn becomes 90.
    float parents = 0.0f;
    for (engine::RectTransform* p = rt.parentRect(); p; p = p->parentRect())
        parents += p->localRotation;
    rt.localRotation = degrees - parents;
}

}  // namespace

void DrawManagerOnline::onEnable() {
    if (!online()) return;
    // The dialog shows in the game room: its session is the current one.
    session_ = OnlineGameLink::session();
    GameSession* s = drawSession(session_);
    if (turnsToFaceBlack && matchBoard(*this).nonHumanPlayer == Board::PAWN_IS_WHITE)
        if (auto* rt = gameObject().getComponent<engine::RectTransform>())
            setWorldRotation(*rt, 180.0f);
    // Opened by the peer's offer, the dialog answers it; the offer is the peer's.
    if (s && !s->playingPeerMessage()) s->send(MoveCode::DrawOffer);
}

void DrawManagerOnline::AcceptDrawOnline(int player) {
    if (!online() || (player != Board::PAWN_IS_WHITE && player != Board::PAWN_IS_BLACK)) return;
    if (GameSession* s = drawSession(session_))
        s->send(player == Board::PAWN_IS_WHITE ? MoveCode::WhiteAcceptsDraw
                                               : MoveCode::BlackAcceptsDraw);
}

void DrawManagerOnline::RefuseDrawOnline(int player) {
    if (!online() || (player != Board::PAWN_IS_WHITE && player != Board::PAWN_IS_BLACK)) return;
    if (GameSession* s = drawSession(session_))
        s->send(player == Board::PAWN_IS_WHITE ? MoveCode::WhiteRefusesDraw
                                               : MoveCode::BlackRefusesDraw);
}
