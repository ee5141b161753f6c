#pragma once
// The online bridge of the board, between it and the game's session
// (GameSession, taken once when enabled: the current game room's).
//
// Out: the local side's own changes of the board go to the peer, each once:
//   onPawnMoved      Step with both points
//   onPlayerSwitched EndOfTurn, for a turn of the local side that ends (not
//                    the game start's first turn)
//   onCaptureChosen  CaptureChoice with the chosen point in "colAt", "rowAt"
//   onGameOver       BlackWins / WhiteWins; nothing for a draw. With an older
//                    host-room peer, whose reading has no win codes, a game
//                    lost here is told as this side's give-up and a won one
//                    not at all.
// What the peer's messages play here is the peer's, and is not sent back.
//
// In: the session hands over the peer's messages once the board has its first
// turn; steps, ends of turn and choices are played on the board (those that
// arrive on the local side's turn are logged and dropped), the draw
// steps on the game controller (`controller`, or the scene's when unset),
// a game over ends the board's game. Pauses from an older host-room peer
// show nothing.
//
// Every fixed step, while in the game room, it checks that the opponent is
// still there: a room that no longer holds two users ends the game as a
// draw, once, unless the game is over already (and not before what the
// opponent sent has been played); when one side has no pawn
// left on the board, the other side wins instead. A host-room host alone in
// its new room is waiting, not left: the scene's "OnlineWaitingPlayerDialog"
// shows until the opponent comes.
//
// A connection that ends during the game (the game's client no longer
// logged in, after it was in the game room) shows the scene's
// "OnlineConnectionLostDialog" at once, paused game or not, and stops the
// scene's referees: this device cannot know how the game goes on, so it
// decides nothing (no time-out, no draw) and nothing is recorded.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class GameController;
class GameSession;
struct PeerMessage;

class OnlineController : public engine::CloneableComponent<OnlineController> {
public:
    bool isOnline = false;  // the scene's match is online, when enabled; not read
    engine::Ref<GameController> controller;

    void onPawnMoved(int fromCol, int fromRaw, int toCol, int toRow);
    void onPlayerSwitched(int player);
    void onCaptureChosen(int col, int row);
    void onGameOver(int winner);
    // The game's connection ended during the game.
    bool connectionLost() const { return lost_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

private:
    void play(const PeerMessage& m);
    // The change being handled is the local side's own.
    bool localTurn() const;

    engine::SubscriptionSet board_;
    engine::SubscriptionSet peer_;  // a copy starts with none
    engine::Ref<GameSession> session_;
    bool replaying_ = false;  // a peer's message is being played
    int turn_ = 0;            // whose turn the board last started
    bool gameOver_ = false;
    bool opponentSeen_ = false;  // the game room has held both players
    bool inRoom_ = false;        // the game's client has been in the game room
    bool lost_ = false;
    void loseConnection();
};
