/*
 * Producers append to a queue under mutex_, and a single thread drains it in batches, hands each
 * batch to the store, runs the callbacks, then advances completed_. The store and the callbacks
 * run with mutex_ released, so submitting stays possible during a slow commit.
 */
#include "server/store/StepWriter.h"

#include "engine/core/Log.h"

namespace gameserver {

// A limit of 0 becomes 1, since a batch of none would never empty the queue. thread_ is declared
// last, so run() starts only after the other members exist.
StepWriter::StepWriter(ServerStore& store, std::size_t maxBatch)
    : store_(store), maxBatch_(maxBatch == 0 ? 1 : maxBatch), thread_([this] { run(); }) {}

StepWriter::~StepWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StepWriter::submit(StoreOp op, Done done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(op), std::move(done)});
        ++submitted_;
    }
    wake_.notify_one();
}

bool StepWriter::write(StoreOp op) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false, result = false;
    submit(std::move(op), [&](bool ok) {
        std::lock_guard lock(m);
        result = ok;
        finished = true;
        // Notified while m is held: the waiter cannot return and destroy cv, which is on its
        // stack, before this call is done.
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return finished; });
    return result;
}

// Failed operations count as completed too, so this also returns after an error. Calling it from a
// callback would block forever, because that batch is counted only after its callbacks.
void StepWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    written_.wait(lock, [&] { return completed_ >= target; });
}

StepWriter::Stats StepWriter::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void StepWriter::run() {
    std::vector<Item> batch;
    std::vector<StoreOp> ops;
    std::vector<bool> ok;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and everything is written
            // With the limit at 4096, 10000 queued operations go out as 4096, 4096 and 1808.
            const std::size_t n = std::min(queue_.size(), maxBatch_);
            batch.clear();
            for (std::size_t i = 0; i < n; ++i) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        ops.clear();
        for (auto& item : batch) ops.push_back(std::move(item.op));
        const bool committed = store_.apply(ops, ok);
        if (!committed)
            engine::Log::error("store: " + std::to_string(ops.size()) +
                               " operations not written: " + store_.lastError());
        // ok is read by position even after a failed batch, so apply must leave one entry per
        // operation, in order.
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (batch[i].done) batch[i].done(ok[i]);
        {
            std::lock_guard lock(mutex_);
            completed_ += batch.size();
            ++stats_.batches;
            stats_.operations += batch.size();
            if (!committed) ++stats_.failedBatches;
        }
        written_.notify_all();
    }
}

}  // namespace gameserver
