#include "app/QuitSignals.h"

#include <atomic>

namespace nh {

namespace {

// Lock-free, so the handler may set it (async-signal-safe).
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int signal) {
    int none = 0;
    if (received.compare_exchange_strong(none, signal)) return;
    // Asked again while quitting: stop now, as the signal would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

QuitSignals::QuitSignals() {
    received.store(0);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart: the game goes on to the end of its frame and quits there.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGINT, &action, &previousInt_);
}

QuitSignals::~QuitSignals() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
}

int QuitSignals::Received() { return received.load(); }

} // namespace nh
