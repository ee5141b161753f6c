#pragma once
// What a game room's referee tells whoever keeps the games (the server's
// store of matches). One observer serves every zone; the server's
// setMatchObserver() installs it before the server runs.
//
// Every call is made under the room's lock, from the network thread of the
// request (or the sweep for clocks and grace periods), BEFORE the frames of
// the event are handed to anyone: a step reaches the peer only once
// stepAccepted() has returned, and the result is announced only once
// matchFinished() has. So a step written by the observer is never one the
// peer saw and the server could forget. Calls for one room come in the order
// of its events; calls for different rooms may run at once on different
// threads. The observer must not call back into the zone or the room.
// matchStarted(), and matchFinished() when a leave, a room's removal or the
// sweep (clock, grace) ends the game, also run under the zone's lock: what
// they take holds up the zone's joins and leaves, so a slow write belongs
// there less than in stepAccepted(), which holds up only its room.
#include <cstdint>
#include <string>

#include "server/Match.h"

namespace gameserver {

// Which game a call is about.
struct MatchKey {
    std::string zone;
    std::string room;
    std::int32_t roomId = 0;
    std::uint64_t match = 0;  // unique in the server's run, counted from 1
};

class MatchObserver {
public:
    virtual ~MatchObserver() = default;
    // The room has its two seats and the game begins (white to move).
    virtual void matchStarted(const MatchKey& key, const Match& match, const std::string& whiteName,
                              const std::string& blackName) = 0;
    // The referee accepted `request` from `seat` (1 white, 2 black); `match`
    // holds the position and record after it. Draw answers, give-ups and
    // pauses come here too; a request that also ended the game is followed
    // by matchFinished().
    virtual void stepAccepted(const MatchKey& key, const Match& match, int seat,
                              const MoveRequest& request) = 0;
    // The result is decided (match.end(), match.result(), match.recordText()).
    virtual void matchFinished(const MatchKey& key, const Match& match) = 0;
};

}  // namespace gameserver
