#include "online/OnlineController.h"

#include "ai/IAReferee.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "online/GameSession.h"
#include "online/MoveMessage.h"
#include "online/OnlineGameLink.h"
#include "rules/GameController.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"

using engine::GameObject;
using gameserver::LegacyHostRoomCode;
using gameserver::MoveCode;

namespace {
// Cleared even if a subscriber throws: a flag left set would keep every
// later local change of this device from being sent.
struct Replaying {
    bool& flag;
    explicit Replaying(bool& f) : flag(f) { flag = true; }
    ~Replaying() { flag = false; }
};
}  // namespace

void OnlineController::onEnable() {
    const Match* match = findMatch();
    isOnline = match && match->online();
    gameOver_ = false;
    opponentSeen_ = false;
    inRoom_ = false;
    lost_ = false;
    Board& board = matchBoard(*this);
    turn_ = board.currentPlayer;
    board_.add(board.onPlayerSwitched.subscribe([this](int p) { onPlayerSwitched(p); }));
    board_.add(board.onPawnMoved.subscribe(
        [this](int fc, int fr, int tc, int tr) { onPawnMoved(fc, fr, tc, tr); }));
    board_.add(board.onCaptureChosen.subscribe([this](int c, int r) { onCaptureChosen(c, r); }));
    board_.add(board.onGameOver.subscribe([this](int w) { onGameOver(w); }));
    // A new game on the board (the game start resets it) is not over yet.
    board_.add(board.onBoardReset.subscribe([this, &board] {
        gameOver_ = false;
        turn_ = board.currentPlayer;
    }));
    if (!controller) controller = scenes().findComponent<GameController>();
    session_ = OnlineGameLink::session();
    if (GameSession* s = session_.get()) {
        peer_.add(s->peerMessage.subscribe([this](const PeerMessage& m) { play(m); }));
        // Dropped when this component is disabled (endGame), the board with it.
        s->expectGame([&board] { return board.currentPlayer != 0; });
    } else {
        engine::Log::warning("OnlineController: no online game session");
    }
}

void OnlineController::onDisable() {
    board_.clear();
    peer_.clear();
    if (GameSession* s = session_.get()) s->endGame();
}

bool OnlineController::localTurn() const {
    if (replaying_) return false;
    const Board& board = matchBoard(*this);
    return board.currentPlayer != 0 && board.currentPlayer != board.nonHumanPlayer;
}

void OnlineController::onPawnMoved(int fromCol, int fromRaw, int toCol, int toRow) {
    if (!localTurn()) return;
    if (GameSession* s = session_.get()) s->send(MoveCode::Step, fromCol, fromRaw, toCol, toRow);
}

void OnlineController::onPlayerSwitched(int player) {
    const int ended = turn_;
    turn_ = player;
    if (replaying_) return;
    // The game start's first turn ends nobody's; the remote side's end is the peer's.
    const Board& board = matchBoard(*this);
    if (ended == 0 || ended == board.nonHumanPlayer) return;
    // A step that took the last pawn ended the game on both boards and on the
    // server's: the turn it closes has nothing left to pass.
    if (gameOver_ || board.countPawn(Board::PAWN_IS_WHITE) == 0 ||
        board.countPawn(Board::PAWN_IS_BLACK) == 0)
        return;
    if (GameSession* s = session_.get()) s->send(MoveCode::EndOfTurn);
}

void OnlineController::onCaptureChosen(int col, int row) {
    if (!localTurn()) return;
    if (GameSession* s = session_.get()) s->send(MoveCode::CaptureChoice, 0, 0, col, row);
}

void OnlineController::onGameOver(int winner) {
    gameOver_ = true;
    // The peer knows the end it sent; sending it back would start a loop of
    // game overs between the two devices.
    if (replaying_) return;
    GameSession* s = session_.get();
    if (!s) return;
    const int remote = matchBoard(*this).nonHumanPlayer;
    if (s->reading() == MoveReading::OlderHostRooms) {
        // That reading has no win codes: a game lost here is told as this
        // device's give-up; the winner's device says nothing.
        if (winner != remote) return;
        s->send(remote == Board::PAWN_IS_WHITE ? LegacyHostRoomCode::BlackGaveUp
                                               : LegacyHostRoomCode::WhiteGaveUp);
        return;
    }
    if (winner == Board::PAWN_IS_BLACK)
        s->send(MoveCode::BlackWins);
    else if (winner == Board::PAWN_IS_WHITE)
        s->send(MoveCode::WhiteWins);
}

void OnlineController::play(const PeerMessage& m) {
    using Act = PeerMessage::Act;
    const Replaying replaying(replaying_);
    Board& board = matchBoard(*this);
    GameController* c = controller.get();
    if (!c &&
        (m.act == Act::DrawOffer || m.act == Act::DrawAccepted || m.act == Act::DrawRefused)) {
        engine::Log::info("No GameController in the scene: draw step skipped");
        return;
    }
    // On this device's turn a step names this device's pawns, which only
    // this device plays.
    if ((m.act == Act::Step || m.act == Act::EndOfTurn || m.act == Act::CaptureChoice) &&
        board.currentPlayer != board.nonHumanPlayer) {
        engine::Log::warning("The peer's move " + MoveMessages::describe(m.message) +
                             " ignored: not its turn");
        return;
    }
    const MoveMessage& mm = m.message;
    switch (m.act) {
        case Act::Step:
            board.move(mm.fromCol, mm.fromRow, mm.toCol, mm.toRow);
            break;
        case Act::EndOfTurn:
            board.switchPlayer();
            break;
        case Act::CaptureChoice:
            board.chooseCapture(mm.toCol, mm.toRow);
            break;
        case Act::DrawOffer:
            c->proposeDraw();
            break;
        case Act::DrawAccepted:
            c->acceptDraw(m.player);
            break;
        case Act::DrawRefused:
            c->refuseDraw();
            break;
        case Act::GameOver:
            board.endGame(m.player);
            break;
        case Act::Pause:
        case Act::Resume:
            engine::Log::info("The peer's pause shows nothing here");
            break;
        case Act::Unknown:
            engine::Log::error("Unknown move");
            break;
    }
}

void OnlineController::update() {
    if (lost_ || gameOver_) return;
    GameSession* s = session_.get();
    if (!s) return;
    if (s->gameRoom()) {
        inRoom_ = true;
        return;
    }
    // Still logged in, the device left the room itself (the player's Menu).
    if (inRoom_ && !s->client()) loseConnection();
}

void OnlineController::loseConnection() {
    lost_ = true;
    engine::Log::warning("OnlineController: the connection to the server ended during the game");
    for (IAReferee* referee : scenes().findComponents<IAReferee>(true)) referee->setEnabled(false);
    if (GameObject* dialog = scenes().find("OnlineConnectionLostDialog", true)) {
        // It faces the device's player as the end dialog does: turned when
        // the remote player has white.
        if (auto* rt = dialog->getComponent<engine::RectTransform>())
            rt->localRotation =
                matchBoard(*this).nonHumanPlayer == Board::PAWN_IS_WHITE ? 180.0f : 0.0f;
        dialog->setActive(true);
    } else
        engine::Log::error("OnlineController: no OnlineConnectionLostDialog in the scene");
}

void OnlineController::fixedUpdate() {
    if (gameOver_ || lost_) return;
    GameSession* s = session_.get();
    const gameserver::RoomPtr room = s ? s->gameRoom() : nullptr;
    if (!room) return;
    const bool full = room->userCount() == 2;
    if (s->hostRooms()) {
        // A host waits alone in its new room until the opponent comes: only
        // a room that has held both players can lose one.
        if (full != opponentSeen_ || !full)
            if (GameObject* waiting = scenes().find("OnlineWaitingPlayerDialog", true))
                if (waiting->activeSelf() != (!full && !opponentSeen_))
                    waiting->setActive(!full && !opponentSeen_);
        if (full) opponentSeen_ = true;
        if (!opponentSeen_) return;
    }
    if (full) return;
    // What the opponent sent before leaving (a give-up, the last steps) is
    // played first.
    if (s->keepsMessages()) return;
    // The last capture may have ended the game before the referee, who waits
    // a moment, said so; a peer who won quits at once. The board's winner
    // stands then, not a draw.
    Board& board = matchBoard(*this);
    const int white = board.countPawn(Board::PAWN_IS_WHITE);
    const int black = board.countPawn(Board::PAWN_IS_BLACK);
    if ((white == 0) != (black == 0)) {
        const int winner = white == 0 ? Board::PAWN_IS_BLACK : Board::PAWN_IS_WHITE;
        engine::Log::info("The opponent has left " + room->name() + " after the last capture: " +
                          (winner == Board::PAWN_IS_WHITE ? "white" : "black") + " wins");
        board.endGame(winner);
        return;
    }
    engine::Log::info("The opponent has left " + room->name() + ": the game is a draw");
    board.endGame(Board::PAWN_IS_BOTH);
}
