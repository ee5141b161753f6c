/*
 * Records SIGINT or SIGTERM in a flag that the program polls through received(), and puts the
 * previous handlers back on destruction.
 */
#include "app/QuitSignals.h"

namespace {
// A volatile sig_atomic_t is a type that a signal handler may portably write.
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void onQuitSignal(int signal) {
    receivedSignal = signal;
}
}  // namespace

QuitSignals::QuitSignals() {
    // Cleared before the handlers go in, so an earlier object's signal is not reported again.
    receivedSignal = 0;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Back to the default after the first one, so a second signal kills.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
}

QuitSignals::~QuitSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

int QuitSignals::received() {
    return receivedSignal;
}

const char* QuitSignals::name(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}
