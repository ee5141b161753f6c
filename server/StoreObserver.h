#pragma once
// Keeps the refereed games in the server's database: every match that
// starts, every step its referee accepts, every result, each on the disk
// before the referee lets the room hear of it (MatchObserver calls are made
// before anything is relayed, and these return once the write is durable).
// The writes of all rooms meet in one StepWriter, so steps accepted at once
// on different network threads share a commit.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "server/MatchObserver.h"
#include "server/store/ServerStore.h"
#include "server/store/StepWriter.h"

namespace gameserver {

class StoreObserver : public MatchObserver {
public:
    explicit StoreObserver(ServerStore& store);

    void matchStarted(const MatchKey& key, const Match& match, const std::string& whiteName,
                      const std::string& blackName) override;
    void stepAccepted(const MatchKey& key, const Match& match, int seat,
                      const MoveRequest& request) override;
    void matchFinished(const MatchKey& key, const Match& match) override;

    // A match brought back from the database at start: its steps go on from
    // `steps` under the store's id.
    void adopt(std::uint64_t runMatch, std::int64_t storeId, std::int64_t steps);

    StepWriter& writer() { return writer_; }

private:
    struct Kept {
        std::int64_t id = 0;
        std::int64_t steps = 0;
    };

    ServerStore& store_;
    StepWriter writer_;
    std::mutex mutex_;
    std::unordered_map<std::uint64_t, Kept> matches_;  // by MatchKey::match
};

// The text a match's options are kept as, and back.
std::string matchOptionsText(MoveCodes codes);
std::optional<MoveCodes> matchOptionsCodes(const std::string& text);

}  // namespace gameserver
