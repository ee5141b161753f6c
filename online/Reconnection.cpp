/*
 * Follows one connection through its attempts as a small state machine: the owner reports events
 * with the current time and polls due(). attempt() marks an attempt as under way; connected(),
 * failed() or lost() settles it. Backoff supplies the waits after a loss, and its count of
 * failures returns to zero only when a connection succeeds. connectionReasonText() turns a reason
 * into words for the player.
 */
#include "online/Reconnection.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "localization/TextLocalization.h"

namespace {
std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}  // namespace

Backoff::Backoff()
    : Backoff((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()) {
}

// The `| 1` keeps the state from being zero, a value the shifts and xors of unit() could never
// leave: every wait would then be scattered alike.
Backoff::Backoff(std::uint64_t seed) : state_(splitMix(seed) | 1) {}

double Backoff::unit() {
    // xorshift64*: enough to scatter waits, and the same for a given seed.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<double>((state_ * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

double Backoff::next() {
    // The nominal waits run 0.5, 1, 2, 4, 8, then 10 s. With 3 failures counted, 4 s is scattered
    // over 3.2 to 4.8 s; at the ceiling, 8 to 12 s is cut to at most 10.
    const double nominal = std::min(kMost, kFirst * std::pow(2.0, std::min(failures_, 16)));
    ++failures_;
    const double scattered = nominal * (1.0 - kJitter + 2.0 * kJitter * unit());
    return std::clamp(scattered, kFirst * (1.0 - kJitter), kMost);
}

void Reconnection::attempt() {
    attempting_ = true;
    retryAsked_ = false;
    // Lost is kept while a new attempt runs, which is how failed() knows to schedule another one.
    if (state_ == State::Idle || state_ == State::Failed) state_ = State::Connecting;
}

void Reconnection::connected() {
    attempting_ = false;
    state_ = State::Up;
    reason_.clear();
    quiet_ = false;
    backoff_.reset();
}

void Reconnection::failed(const std::string& reason, double now) {
    attempting_ = false;
    reason_ = reason;
    // A full server or one of another version refuses every attempt alike:
    // trying on by itself would only knock at it every ten seconds for ever.
    const bool refused = reason == "server full" || reason == "version";
    if (state_ == State::Lost && !refused) {
        // Still lost: the next attempt after a longer wait.
        quiet_ = false;
        nextAt_ = now + backoff_.next();
        return;
    }
    state_ = State::Failed;
    quiet_ = false;
}

void Reconnection::lost(const std::string& reason, double now, bool quietly) {
    attempting_ = false;
    reason_ = reason;
    state_ = State::Lost;
    quiet_ = quietly;
    nextAt_ = quietly ? now : now + backoff_.next();
}

void Reconnection::retry(double now) {
    if (attempting_ || state_ == State::Up) return;
    // due() answers only in Failed or Lost, so a request made in Idle moves to Failed first; a
    // lost connection stays Lost and just has its wait cut short.
    if (state_ != State::Lost) state_ = State::Failed;
    retryAsked_ = true;
    nextAt_ = now;
}

void Reconnection::stop() {
    attempting_ = false;
    state_ = State::Idle;
    quiet_ = false;
    retryAsked_ = false;
}

bool Reconnection::due(double now) const {
    if (attempting_) return false;
    if (state_ == State::Lost) return now >= nextAt_;
    return state_ == State::Failed && retryAsked_;
}

std::string connectionReasonText(const std::string& reason) {
    const auto starts = [&](const char* prefix) { return reason.rfind(prefix, 0) == 0; };
    const char* key = nullptr;
    if (reason == "server full")
        key = "ONLINE_REASON_FULL";
    else if (starts("cannot connect") || reason == "unknown")
        key = "ONLINE_REASON_UNREACHABLE";
    else if (reason == "connection timed out")
        key = "ONLINE_REASON_TIMEOUT";
    else if (starts("cannot resolve"))
        key = "ONLINE_REASON_HOST";
    else if (reason == "shutdown")
        key = "ONLINE_REASON_SHUTDOWN";
    else if (reason == "version")
        key = "ONLINE_REASON_VERSION";
    if (key) return TextLocalization::Get(key);
    // A reason without a key of its own is put in place of the first {0}; a translation lacking
    // that mark is shown as it is.
    std::string text = TextLocalization::Get("ONLINE_REASON_OTHER");
    if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, reason);
    return text;
}
