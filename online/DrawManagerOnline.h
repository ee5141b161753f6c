#pragma once
// The online half of the draw dialog (the game controller's draw dialog
// carries it). In an online game (the scene's match is online), showing the
// dialog turns it to face black when the local player plays black (unless
// turnsToFaceBlack is off) and tells
// the peer (DrawOffer), whose own dialog then opens (a dialog that the peer's
// offer opened tells nothing back); each half's accept and
// refuse buttons also call AcceptDrawOnline / RefuseDrawOnline with that
// half's player (1 white, 2 black), which tell the peer (the draw answers of
// gameserver/protocol/MoveCodes.h). The game controller's own operations do
// the local part. An older host-room peer hears none of it: its reading has
// no draw codes. The session is the one current when the dialog showed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class GameSession;

class DrawManagerOnline : public engine::CloneableComponent<DrawManagerOnline> {
public:
    // Off for a dialog whose halves already face their players on a screen
    // turned for black (the game scenes'): turned again, each half would
    // face the other player.
    bool turnsToFaceBlack = true;

    void AcceptDrawOnline(int player);
    void RefuseDrawOnline(int player);

protected:
    void onEnable() override;

private:
    engine::Ref<GameSession> session_;
};
