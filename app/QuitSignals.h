#pragma once
// SIGINT and SIGTERM end the game the way closing its window does: after the
// current frame, through the usual teardown (scenes torn down, settings
// saved), with exit status 0. The same path serves headless and windowed
// runs; SDL leaves a signal alone when a handler is already installed. A
// second signal of the same kind kills a game that no longer answers.
#include <csignal>

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal received since construction, or 0.
    static int received();
    static const char* name(int signal);

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};
