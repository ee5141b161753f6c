#pragma once
// Keeps the refereed games in the server's database: every match that
// starts, every step its referee accepts, every result, each on the disk
// before the referee lets the room hear of it (MatchObserver calls are made
// before anything is relayed, and these return once the write is durable).
// The writes of all rooms meet in one StepWriter, so steps accepted at once
// on different network threads share a commit.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/MatchObserver.h"
#include "server/store/ServerStore.h"
#include "server/store/StepWriter.h"

namespace gameserver {

class Server;

// The users a restored match's seats hold until their players come back.
inline constexpr std::int32_t kRestoredWhite = -1;
inline constexpr std::int32_t kRestoredBlack = -2;

// The match the stored steps lead to; nothing, with the reason, when the
// rules refuse one of them or the options name no move codes. With `upTo`,
// a refused step leaves there the match as the steps before it made it, so
// that the record of what was played is not lost with the match.
std::unique_ptr<Match> replayMatch(const MatchInProgress& stored, std::string& error,
                                   std::unique_ptr<Match>* upTo = nullptr);

class StoreObserver : public MatchObserver {
public:
    explicit StoreObserver(ServerStore& store);

    void matchStarted(const MatchKey& key, const Match& match, const std::string& whiteName,
                      const std::string& blackName) override;
    void stepAccepted(const MatchKey& key, const Match& match, int seat,
                      const MoveRequest& request) override;
    void matchFinished(const MatchKey& key, const Match& match) override;

    // At start, before the server runs: every match the database holds in
    // progress goes back into its room, its position rebuilt by playing its
    // steps through the referee, its seats away until their players come
    // back with their tokens. A match that cannot go back (its room is gone,
    // the rules refuse a step) is finished as abandoned, a draw, with its
    // record so far. Returns how many went back.
    std::size_t restore(Server& server, const std::vector<MatchInProgress>& matches);

    StepWriter& writer() { return writer_; }

private:
    struct Kept {
        std::int64_t id = 0;
        std::int64_t steps = 0;
        // What a failed write left behind, oldest first: written before
        // anything newer of the match, so that its log has no gap.
        std::optional<MatchStart> unwrittenStart;
        std::deque<StoredStep> unwritten;
    };
    // Writes what the match still owes the database; false at the first
    // write that fails (the rest waits for the match's next call).
    bool catchUp(std::uint64_t match);

    ServerStore& store_;
    StepWriter writer_;
    std::mutex mutex_;
    std::unordered_map<std::uint64_t, Kept> matches_;  // by MatchKey::match
};

// The text a match's options are kept as, and back.
std::string matchOptionsText(MoveCodes codes);
std::optional<MoveCodes> matchOptionsCodes(const std::string& text);

}  // namespace gameserver
