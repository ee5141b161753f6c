#pragma once
// A warning that a burst may raise thousands of times a second (a refused
// socket) is written at most once per interval: the first at once, the next
// ones counted and told with the following line, or by flush() once the
// interval is over. Safe from any thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace gameserver {

class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Writer = std::function<void(const std::string&)>;

    LogThrottle(Writer write, Clock::duration interval = std::chrono::seconds(1))
        : write_(std::move(write)), interval_(interval) {}

    // `line` says what happened this time; written now or counted.
    void note(const std::string& line, Clock::time_point now = Clock::now()) {
        std::string out;
        {
            std::lock_guard lock(mutex_);
            ++pending_;
            last_ = line;
            if (written_ && now - lastWrite_ < interval_) return;
            out = lineLocked();
            lastWrite_ = now;
            written_ = true;
        }
        write_(out);
    }
    // Writes the count of what waits since the last line, once the interval is over.
    void flush(Clock::time_point now = Clock::now()) {
        std::string out;
        {
            std::lock_guard lock(mutex_);
            if (pending_ == 0 || now - lastWrite_ < interval_) return;
            out = lineLocked();
            lastWrite_ = now;
        }
        write_(out);
    }

private:
    std::string lineLocked() {
        std::string out = last_;
        if (pending_ > 1) out += " (" + std::to_string(pending_) + " times since the last line)";
        pending_ = 0;
        return out;
    }

    Writer write_;
    Clock::duration interval_;
    std::mutex mutex_;
    std::size_t pending_ = 0;
    std::string last_;
    bool written_ = false;
    Clock::time_point lastWrite_{};
};

}  // namespace gameserver
