#pragma once
// Every limit of the game server and of its client library, named once. The
// server enforces them; the client keeps to the ones that concern requests,
// so that what it sends is never refused or cut for size; docs/protocol.md and
// docs/server.md quote them. Change a value here and both sides follow.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace gameserver {

// --- frames and their JSON
// Payload bytes of one frame; a header announcing more ends the connection.
inline constexpr std::size_t kMaxFramePayload = 64 * 1024;
// Objects and arrays inside each other; deeper JSON is refused before parsing.
inline constexpr int kMaxJsonNesting = 8;

// --- what a request may carry (text is cut, variables are refused)
// User and room names, after cleaning.
inline constexpr std::size_t kMaxNameBytes = 32;
inline constexpr std::size_t kMaxVarNameBytes = 32;
inline constexpr std::size_t kMaxVarsPerUser = 32;
inline constexpr std::size_t kMaxPublicMessageBytes = 1024;
// A requested name as an error reply repeats it: the request may fill a whole
// frame, the reply must still fit in one.
inline constexpr std::size_t kMaxEchoedNameBytes = 256;

// --- the server's send queue of one connection
// Past either bound the client is taken as not reading and is cut off.
inline constexpr std::size_t kMaxQueuedFrames = 4096;
inline constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
// Frames gathered into one socket write.
inline constexpr std::size_t kMaxFramesPerWrite = 64;
// The room list and login reply enter the queue at once; they may take half of
// it, so that the zone's events arriving while the client reads them still fit.
inline constexpr std::size_t kMaxLoginReplyBytes = kMaxQueuedBytes / 2;
inline constexpr std::size_t kMaxLoginReplyFrames = kMaxQueuedFrames / 2;
// Rooms per part of a room list (200 rooms at their longest stay near 30 KB).
inline constexpr std::size_t kRoomsPerListFrame = 200;
// Entries per user-count frame (about 30 KB) and how long changes gather.
inline constexpr std::size_t kCountsPerFrame = 1000;
inline constexpr std::chrono::milliseconds kCountFlushInterval{50};

// --- time-outs
// The client gives up a connection attempt without a welcome after this.
inline constexpr std::chrono::seconds kConnectTimeout{10};
// Server defaults (--idle-timeout, --login-timeout).
inline constexpr double kDefaultIdleTimeoutSeconds = 300;
inline constexpr double kDefaultLoginTimeoutSeconds = 5;
// A seat of a game in progress that sends nothing for this long (no request,
// no keep-alive) is marked away; the client pings every
// kKeepAliveIntervalSeconds. Away past the grace period, it loses the game.
inline constexpr double kDefaultSeatSilenceSeconds = 10;
inline constexpr double kKeepAliveIntervalSeconds = 3;
inline constexpr double kDefaultGraceSeconds = 60;
// How long a session token may wait to be redeemed. Longer than any game:
// the grace period, not the token, bounds how long a seat is kept.
inline constexpr std::int64_t kSessionTokenLifeMs = 24LL * 3600 * 1000;
// The largest value of a time-out option (seconds) and of --rate-limit.
inline constexpr double kMaxOptionValue = 1e7;
// A bye the peer does not read within this is given up and the socket closed;
// a shutdown waits as long for the byes to leave.
inline constexpr std::chrono::seconds kByeFlushTimeout{2};

// --- requests per connection
inline constexpr double kDefaultRateLimit = 50;  // requests per second
// Requests a connection may send at once, however low the rate.
inline constexpr double kMinRequestBurst = 5;

// --- connections and threads
inline constexpr int kDefaultMaxConnections = 10000;
inline constexpr int kMaxConnectionsLimit = 1000000;
inline constexpr int kDefaultThreads = 2;
inline constexpr int kMaxThreads = 64;
// Descriptors the server keeps for itself below the open-files limit.
inline constexpr std::size_t kSpareFiles = 32;
inline constexpr int kListenBacklog = 4096;
// Refused sockets kept open at once until their client has read the bye and
// closed (within kSpareFiles); past it a refused socket is closed at once.
inline constexpr int kMaxRefusingSockets = 16;

// --- the zone config file
inline constexpr std::size_t kMaxConfigFileBytes = 1024 * 1024;
inline constexpr std::int32_t kMaxRoomUsers = 1000000;
inline constexpr std::int32_t kMaxUserRoomUsers = 1000;

}  // namespace gameserver
