#pragma once
// The online bridge of the board: while enabled it sends every change of the
// local board to the peer through SmartFoxManager (which sends only while
// the scene's match is online):
//   onPawnMoved      code 0 with both points
//   onPlayerSwitched code 1
//   onCaptureChosen  code 2 with the chosen point in "colAt", "rowAt"
//   onGameOver       code 8 for a win of black, 9 for white; nothing for a
//                    draw, nor for a game over that the peer sent
// Steps, switches and choices that the peer's messages replay are sent back
// too; the peer's board refuses them, which ends the echo.
//
// Every fixed step, while logged in and in a game room, it checks that the
// opponent is still there: a room that no longer holds two users ends the
// game as a draw, once, unless the game is over already; when one side has
// no pawn left on the board, the other side wins instead. A host-room host
// alone in its new room is waiting, not left: the scene's
// "OnlineWaitingPlayerDialog" shows until the opponent comes.
//
// It sends on the game's connection (OnlineGameLink): SmartFoxManager's in
// a preset-room game, the host-room lobby's in a host-room game, where a
// lost game is told as this device's give-up and a won one not at all.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class OnlineController : public engine::CloneableComponent<OnlineController> {
public:
    bool isOnline = false;  // the scene's match is online, when enabled; not read

    void onPawnMoved(int fromCol, int fromRaw, int toCol, int toRow);
    void onPlayerSwitched(int player);
    void onCaptureChosen(int col, int row);
    void onGameOver(int winner);

protected:
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

private:
    engine::SubscriptionSet board_;
    bool gameOver_ = false;
    bool opponentSeen_ = false;  // the game room has held both players
};
