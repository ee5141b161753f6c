#pragma once
// The server's writer of match operations: one thread that takes everything
// submitted since its last commit and writes it in one transaction (group
// commit), so that a thousand matches stepping at once cost one sync of the
// log per batch, not one per step. Each operation's callback runs on the
// writer's thread once its transaction is on the disk (or has failed), in
// the order of submission; a step is relayed from there, never before.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/store/ServerStore.h"

namespace gameserver {

class StepWriter {
public:
    // ok: the operation is on the disk. False when the database refused it
    // (a step of a match not in progress, a ply given twice) or could not
    // write at all (the log line says which).
    using Done = std::function<void(bool ok)>;

    explicit StepWriter(ServerStore& store, std::size_t maxBatch = 4096);
    // Writes what was submitted, then stops.
    ~StepWriter();
    StepWriter(const StepWriter&) = delete;
    StepWriter& operator=(const StepWriter&) = delete;

    void submit(StoreOp op, Done done = {});
    // Submits and waits until it is on the disk; not from the writer's thread.
    bool write(StoreOp op);
    // Waits until everything submitted before the call is written.
    void flush();

    struct Stats {
        std::uint64_t batches = 0;
        std::uint64_t operations = 0;
        std::uint64_t failedBatches = 0;
    };
    Stats stats() const;

private:
    void run();

    struct Item {
        StoreOp op;
        Done done;
    };
    ServerStore& store_;
    const std::size_t maxBatch_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<Item> queue_;
    std::uint64_t submitted_ = 0;
    std::uint64_t completed_ = 0;
    bool stopping_ = false;
    Stats stats_;
    std::thread thread_;
};

}  // namespace gameserver
