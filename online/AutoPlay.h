#pragma once
// Plays one online game with nobody at the device (the command line's
// --autoplay CHARACTER): it takes the lobby steps a player would take and,
// in the game, lets a computer character play this device's colour through
// the same board operations as a person's, which the online bridge relays to
// the peer like any other.
//
// Host rooms (hostRole): the driver goes to the lobby scene ("OnlineLobby")
// when the scene has no host-room lobby, opens it, then
// the host creates its room and the client presses the first room button
// it finds; the game is played on the host-room lobby's connection.
//
// Lobby: once SmartFoxManager is connected it logs in; in "Lobby" it picks a
// game room (one where a player waits, else the first empty one) and presses
// that room's line, or joins it directly when the scene has no lines; when
// the room is full and no line launches the game, it launches it itself, as
// a line would. Game: when the game scene's online bridge is up and the
// colours are set, it wakes the character for the local colour on an object
// of the game scene. End: at the first game over it logs the winner and the
// final position, waits a moment of wall-clock time for the last message to
// leave, and quits; a game still going after kMaxTurns turns ends as a draw
// on this device, which the peer sees as its opponent leaving. A game whose
// connection ends stops the character and quits with no result.
//
// Pacing: a headless run steps game time by 1/60 s a frame without waiting,
// far faster than the wall clock, while the peer's turns take wall-clock
// time; the referee would time the remote player out within a fraction of a
// second. During the remote player's turns the driver slows game time to
// the wall clock (the time scale follows each frame's real duration) and
// rests a millisecond a frame, so the remote player's time limit is real
// seconds; this device's own turns still run at full speed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class Board;
class SmartFoxManager;
namespace gameserver {
class Client;
}

class AutoPlay : public engine::Component {
public:
    static constexpr double kJoinRetry = 2.0;    // seconds in "Lobby" before choosing again
    static constexpr double kQuitDelayMs = 500;  // wall-clock time for the last frames to leave
    static constexpr int kMaxTurns = 400;

    std::string character;  // one of the computer characters' names
    // Empty: a preset room. "host": opens a host room in the host-room lobby
    // of the scene (its OnlineUIManager) and waits there; "client": joins
    // the first open host room through its button.
    std::string hostRole;
    bool quitAtEnd = true;
    int maxTurns = kMaxTurns;  // both devices count the same switches, so they stop together

    // The character's full name, given exactly or without "(AI)", any case;
    // nothing for a name that is no character's.
    static std::optional<std::string> characterName(std::string_view name);
    // Starts the driver on an object of its own that survives scene changes.
    static AutoPlay& begin(std::string character);

    int winner() const { return winner_; }  // 0 until the game is over
    // The game's connection ended during the game: the character stopped,
    // and the run ends (quitAtEnd) with no result.
    bool lostConnection() const { return lost_; }
    const engine::GameObject* player() const { return player_.get(); }
    // The position as rows of 'w', 'b' and '.', top row first, separated by '/'.
    static std::string positionText(const Board& board);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void lobbyStep(SmartFoxManager& manager, gameserver::Client& client);
    void hostLobbyStep();
    void gameStep();
    void gameOver(int winner, const Board& board);
    engine::Task quitSoon();
    void pace();

    engine::SubscriptionSet board_;
    engine::Subscription pacing_;
    engine::Ref<engine::GameObject> player_;
    bool loginAsked_ = false;
    double lobbyAsked_ = -1e9;  // unscaled time the lobby scene was last asked for
    bool hostLaunched_ = false, roomCreated_ = false;
    bool launched_ = false;
    bool playing_ = false;
    double lastJoin_ = -1e9;
    int turns_ = 0;
    int winner_ = 0;
    bool paced_ = false;
    bool lost_ = false;
    std::int64_t lastFrameUs_ = 0;  // steady clock at the previous update
};
