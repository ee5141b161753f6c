// Accepted steps written to the server's database with many matches in
// progress: one transaction per step (ServerStore::appendStep), and through
// the writer's group commit (StepWriter), closed loop (every match has one
// step waiting for the disk and sends the next once it is written, as a peer
// answers once the step is relayed) or at a fixed offered rate. Reports steps
// written per second and the time from the call (or the submission) to the
// step being on the disk: p50, p99, largest.
//
//   bench_server_store [--matches N] [--seconds S] [--mode single|writer|both]
//                      [--durability full|normal] [--rate R] [--dir DIR]
//   bench_server_store --mode callers [--callers N]   threads that wait for each step
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "server/store/ServerStore.h"
#include "server/store/StepWriter.h"

namespace fs = std::filesystem;
using namespace gameserver;
using Clock = std::chrono::steady_clock;

namespace {

// Settings shared by every run. The defaults hold unless main overwrites them from the command
// line, except dir, which has none here and must be set before freshStore uses it.
struct Options {
    int matches = 1000;
    double seconds = 3;
    std::string mode = "both";
    Durability durability = Durability::Full;
    double rate = 0;  // 0: closed loop
    int callers = 2;  // --mode callers: threads that each wait for their step
    // Working directory of the database. It is deleted with all its contents before each run and
    // again at the end of main, so it must not point at anything worth keeping.
    fs::path dir;
};

// Converts to a floating-point count, so fractions of a microsecond survive.
double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Sorts us in place, so the caller's samples lose their order of arrival. The rate comes from
// steps and seconds, not from the number of samples.
void report(const char* what, std::size_t steps, double seconds, std::vector<double>& us,
            const std::string& extra) {
    std::sort(us.begin(), us.end());
    // Picks the sample at the rounded-down index q * size, without interpolating. With 150
    // samples, p50 is index 75 and p99 is index 148 (148.5 cut down). The min keeps the index
    // inside the vector, and an empty vector gives 0.
    auto at = [&](double q) {
        return us.empty() ? 0.0
                          : us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))];
    };
    std::printf(
        "%-28s %9zu steps in %5.2f s: %9.0f steps/s written; to the disk p50 %8.1f us, p99 %8.1f "
        "us, largest %8.1f us%s\n",
        what, steps, seconds, steps / seconds, at(0.5), at(0.99), us.empty() ? 0.0 : us.back(),
        extra.c_str());
}

// Builds a step from its ply alone, so no game has to be played. Even plies are White's and odd
// ones Black's; ply 7 gives Black and the move {1, 7, 2, 8, 4}. The notation is the same for every
// step.
StoredStep stepFor(std::int64_t match, std::int64_t ply) {
    StoredStep s;
    s.matchId = match;
    s.ply = ply;
    s.by = ply % 2 ? Colour::Black : Colour::White;
    s.move = {1, static_cast<std::int32_t>(ply % 9), static_cast<std::int32_t>(ply % 5),
              static_cast<std::int32_t>((ply + 1) % 9), static_cast<std::int32_t>((ply + 2) % 5)};
    s.notation = "h4-g3A";
    s.atMs = unixNowMs();
    s.clockLeftMs = 25'000;
    return s;
}

// Starts each run from an empty database holding o.matches new matches, and fills ids so that
// position m is the match the runs count under ply[m]. Ends the process if the store can't be
// opened.
std::unique_ptr<ServerStore> freshStore(const Options& o, std::vector<std::int64_t>& ids) {
    fs::remove_all(o.dir);
    auto opened = ServerStore::open(o.dir, {o.durability});
    if (!opened.store) {
        std::fprintf(stderr, "cannot open the database: %s\n", opened.error.c_str());
        std::exit(1);
    }
    StepWriter writer(*opened.store);
    ids.clear();
    for (int m = 0; m < o.matches; ++m) {
        const auto id = opened.store->newMatchId();
        ids.push_back(id);
        writer.submit(
            CreateMatchOp{id,
                          {"quillonMMOV4", "Room " + std::to_string(m), "w" + std::to_string(m),
                           "b" + std::to_string(m), unixNowMs(), 30'000, ""}});
    }
    // Waits for the queued creations, so that setup is not still being written when the caller
    // starts its clock.
    writer.flush();
    // The move is needed because store is a member of opened, not a local that would be moved by
    // itself. The local writer refers to the store object, which lives on in the returned pointer
    // while the writer is destroyed.
    return std::move(opened.store);
}

void runSingle(const Options& o) {
    std::vector<std::int64_t> ids;
    auto store = freshStore(o, ids);
    std::vector<std::int64_t> ply(ids.size(), 0);
    std::vector<double> us;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(o.seconds);
    std::size_t n = 0;
    while (Clock::now() < end) {
        // Goes round the matches in turn. With 1000 matches, n = 2500 lands on match 500 at ply 2,
        // after n = 500 and n = 1500 wrote its plies 0 and 1.
        const std::size_t m = n % ids.size();
        const auto t0 = Clock::now();
        if (!store->appendStep(stepFor(ids[m], ply[m]++))) {
            std::fprintf(stderr, "append failed: %s\n", store->lastError().c_str());
            std::exit(1);
        }
        us.push_back(micros(Clock::now() - t0));
        ++n;
    }
    // The elapsed time is read anew, since the last append may finish after the planned end.
    report("one transaction per step", n,
           std::chrono::duration<double>(Clock::now() - start).count(), us, "");
}

// As the server's network threads do: each thread plays its share of the
// matches and waits in StepWriter::write for every step before the next.
void runCallers(const Options& o) {
    std::vector<std::int64_t> ids;
    auto store = freshStore(o, ids);
    // One vector of samples per thread, sized before the threads start, so each thread appends to
    // its own without a lock. They are merged after the join.
    std::vector<std::vector<double>> us(static_cast<std::size_t>(o.callers));
    std::atomic<bool> stop{false};
    std::chrono::duration<double> took{};
    StepWriter::Stats stats;
    {
        StepWriter writer(*store);
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int t = 0; t < o.callers; ++t)
            threads.emplace_back([&, t] {
                // Each thread has its own ply counters. That gives an unbroken sequence only
                // because a match is written by a single thread.
                std::vector<std::int64_t> ply(ids.size(), 0);
                for (std::size_t n = 0; !stop; ++n) {
                    // Thread t steps through t, t + callers, and so on, wrapping at the number of
                    // matches. The test below drops a match that belongs to another thread: with 5
                    // matches and 2 callers, thread 0 takes 0, 2 and 4, then skips 6 % 5 = 1.
                    // Without it, two threads would both write that match from ply 0.
                    const std::size_t m =
                        (static_cast<std::size_t>(t) + n * static_cast<std::size_t>(o.callers)) %
                        ids.size();
                    if (m % static_cast<std::size_t>(o.callers) != static_cast<std::size_t>(t))
                        continue;
                    const auto t0 = Clock::now();
                    if (!writer.write(stepFor(ids[m], ply[m]++))) std::exit(1);
                    us[static_cast<std::size_t>(t)].push_back(micros(Clock::now() - t0));
                }
            });
        std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
        stop = true;
        for (auto& th : threads) th.join();
        took = Clock::now() - start;
        // Read once the threads have joined and before the writer goes out of scope. Setup went
        // through the separate writer in freshStore.
        stats = writer.stats();
    }
    std::vector<double> all;
    for (auto& v : us) all.insert(all.end(), v.begin(), v.end());
    char what[64], extra[128];
    std::snprintf(what, sizeof what, "writer, %d waiting threads", o.callers);
    // The test for zero batches avoids a division by zero when nothing was written.
    std::snprintf(extra, sizeof extra, "; %llu transactions, %.1f steps each",
                  static_cast<unsigned long long>(stats.batches),
                  stats.batches ? double(stats.operations) / stats.batches : 0.0);
    report(what, all.size(), took.count(), all, extra);
}

// Measures submit with a callback instead of a waiting call. The samples, counters and store are
// declared outside the writer's block because the callbacks hold references to them and must not
// outlive them.
void runWriter(const Options& o) {
    std::vector<std::int64_t> ids;
    auto store = freshStore(o, ids);
    std::vector<double> us;
    std::mutex usMutex;
    std::atomic<std::size_t> written{0};
    std::atomic<bool> stop{false};
    std::vector<std::int64_t> ply(ids.size(), 0);
    std::chrono::duration<double> took{};
    {
        StepWriter writer(*store);
        const auto start = Clock::now();
        if (o.rate <= 0) {
            // Each match waits for its step to be written, then sends the next.
            std::function<void(std::size_t)> send = [&](std::size_t m) {
                const auto t0 = Clock::now();
                // m and t0 are captured by value, as they are gone when the callback runs. The ply
                // is advanced while the argument is built, before submit is entered, so the
                // callback's next send sees the new count.
                writer.submit(stepFor(ids[m], ply[m]++), [&, m, t0](bool ok) {
                    if (!ok) {
                        std::fprintf(stderr, "write failed\n");
                        std::exit(1);
                    }
                    {
                        // The lock covers only the sample and is released before the next send.
                        std::lock_guard lock(usMutex);
                        us.push_back(micros(Clock::now() - t0));
                    }
                    ++written;
                    // Sending from the callback keeps at most one step outstanding per match, so
                    // its plies are submitted in order. Once stop is set, the chain ends here.
                    if (!stop) send(m);
                });
            };
            // Starts one chain per match; from then on the callbacks keep them going while this
            // thread sleeps.
            for (std::size_t m = 0; m < ids.size(); ++m) send(m);
            std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
            stop = true;
        } else {
            // Offered at a fixed rate, spread over the matches, a tick per millisecond.
            const auto end = start + std::chrono::duration<double>(o.seconds);
            // Carries the fraction of a step from tick to tick. At a rate of 2500 each tick adds
            // 2.5: the first sends 2 and keeps 0.5, the second reaches 3 and sends 3.
            double owed = 0;
            std::size_t next = 0;
            auto tick = start;
            while (Clock::now() < end) {
                tick += std::chrono::milliseconds(1);
                // Sleeps until an absolute time, so a late wake-up is made up by the following
                // ticks and the average rate holds.
                std::this_thread::sleep_until(tick);
                owed += o.rate / 1000.0;
                for (; owed >= 1; owed -= 1) {
                    // Nothing waits for earlier steps here, so a match can have several queued.
                    // Only this thread advances ply, which keeps submission in ply order.
                    const std::size_t m = next++ % ids.size();
                    const auto t0 = Clock::now();
                    writer.submit(stepFor(ids[m], ply[m]++), [&, t0](bool ok) {
                        if (!ok) std::exit(1);
                        std::lock_guard lock(usMutex);
                        us.push_back(micros(Clock::now() - t0));
                        ++written;
                    });
                }
            }
        }
        // Flushing before the clock is read counts the time to drain the queue as part of the run.
        writer.flush();
        took = Clock::now() - start;
        const auto stats = writer.stats();
        stop = true;
        writer.flush();
        char extra[128];
        std::snprintf(extra, sizeof extra, "; %llu transactions, %.1f steps each",
                      static_cast<unsigned long long>(stats.batches),
                      stats.batches ? double(stats.operations) / stats.batches : 0.0);
        std::lock_guard lock(usMutex);
        report(o.rate > 0 ? "writer, offered rate" : "writer, closed loop", written.load(),
               took.count(), us, extra);
    }
    // What was written is there, in order.
    const auto loaded = store->loadInProgress();
    std::size_t steps = 0;
    for (const auto& m : loaded) {
        // Plies must equal their positions from 0: a match read back as 0, 1, 3 fails at index 2.
        // This catches a lost, repeated or reordered step, though not one missing from the end.
        for (std::size_t i = 0; i < m.steps.size(); ++i)
            if (m.steps[i].ply != static_cast<std::int64_t>(i)) {
                std::fprintf(stderr, "match %lld: ply %lld at %zu\n", static_cast<long long>(m.id),
                             static_cast<long long>(m.steps[i].ply), i);
                std::exit(1);
            }
        steps += m.steps.size();
    }
    std::printf("%-28s %9zu steps read back from %zu matches in progress\n", "", steps,
                loaded.size());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // The process id keeps runs going on at the same time in separate directories.
    o.dir = fs::temp_directory_path() / ("quillon-bench-store-" + std::to_string(::getpid()));
    // Options are read as pairs of name and value. Matches and callers are raised to at least 1,
    // also when atoi gives 0 for text that is no number, because both are used as divisors.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--matches")
            o.matches = std::max(1, std::atoi(v.c_str()));
        else if (k == "--seconds")
            o.seconds = std::atof(v.c_str());
        else if (k == "--mode")
            o.mode = v;
        else if (k == "--durability")
            o.durability = v == "normal" ? Durability::Normal : Durability::Full;
        else if (k == "--rate")
            o.rate = std::atof(v.c_str());
        else if (k == "--callers")
            o.callers = std::max(1, std::atoi(v.c_str()));
        else if (k == "--dir")
            o.dir = v;
        else {
            std::fprintf(stderr, "unknown option %s\n", k.c_str());
            return 2;
        }
    }
    std::printf("%d matches in progress, synchronous=%s, in %s\n", o.matches,
                o.durability == Durability::Full ? "FULL" : "NORMAL", o.dir.c_str());
    // "both" means single and then writer, each on a fresh database; callers runs only when asked
    // for by name.
    if (o.mode == "single" || o.mode == "both") runSingle(o);
    if (o.mode == "writer" || o.mode == "both") runWriter(o);
    if (o.mode == "callers") runCallers(o);
    // Each run's store is local to its function, so it has been destroyed before its directory is
    // removed.
    fs::remove_all(o.dir);
    return 0;
}
