#pragma once
// What a lobby's connection is doing, for its screens, and when it tries
// again. A connection that was up and ends (the server gone, restarted,
// cut) is tried again by itself after a wait that starts near 0.5 s, doubles
// at each failed attempt up to 10 s and is scattered by up to a fifth either
// way, so that the players of a restarted server do not all come back in
// the same instant. A first connection that fails (nobody at the address, a
// full server) waits for the player's retry() instead, and so does any
// attempt a server refuses (full, another version): its reason stays on
// the screen. The clock is the caller's (the engine's unscaled time), so a
// test steps it by hand.
#include <cstdint>
#include <string>

// The waits between two attempts.
class Backoff {
public:
    static constexpr double kFirst = 0.5;
    static constexpr double kMost = 10.0;
    static constexpr double kJitter = 0.2;  // the share either way

    // Without a seed, one of this run's own: devices scatter differently.
    Backoff();
    explicit Backoff(std::uint64_t seed);
    // The wait before the next attempt; each call counts one failed attempt.
    double next();
    void reset() { failures_ = 0; }
    int failures() const { return failures_; }

private:
    double unit();  // uniform in [0, 1)
    std::uint64_t state_;
    int failures_ = 0;
};

class Reconnection {
public:
    enum class State {
        Idle,        // nothing asked yet
        Connecting,  // a first attempt is on its way
        Up,          // connected
        Failed,      // a first attempt failed, or the server refused one: waits for retry()
        Lost,        // the connection ended: the next attempt comes by itself
    };

    Reconnection() = default;
    explicit Reconnection(std::uint64_t seed) : backoff_(seed) {}

    State state() const { return state_; }
    // Why the last attempt failed or the connection ended, as the client said.
    const std::string& reason() const { return reason_; }
    // An attempt is on its way (connect() was called).
    bool attempting() const { return attempting_; }

    // --- the owner tells what happened
    void attempt();  // connect() was called
    void connected();
    void failed(const std::string& reason, double now);
    // A connection that was up ended. `quietly`: at once and without
    // showing a loss (the server closing a socket that has not logged in).
    void lost(const std::string& reason, double now, bool quietly = false);
    // The player asks for an attempt now (a Retry button).
    void retry(double now);
    void stop();  // the owner closed the connection: nothing more is tried

    // Time for the next attempt (none is on its way, the wait is over).
    bool due(double now) const;
    // The connection was lost and has not come back yet (shown as such).
    bool showsLoss() const { return state_ == State::Lost && !quiet_; }
    double nextAttemptAt() const { return nextAt_; }

private:
    State state_ = State::Idle;
    Backoff backoff_;
    std::string reason_;
    double nextAt_ = 0;
    bool attempting_ = false;
    bool quiet_ = false;
    bool retryAsked_ = false;
};

// The text for a screen of a reason the client gives (ConnectionEvent's
// error, ConnectionLostEvent's reason), in the selected language.
std::string connectionReasonText(const std::string& reason);
