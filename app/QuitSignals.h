#pragma once

#include <csignal>

namespace nh {

// SIGTERM and SIGINT (a system shutting down, Ctrl+C in the terminal) quit the game as closing its
// window does: the frame loop sees the request and stops, and the exit-time saves run. The handler
// only sets a flag; a second signal while the game is quitting ends it at once, by the signal's own
// default action, for a quit that hangs. The previous handlers come back when this goes.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that asked the game to quit, or 0.
    static int Received();

private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

} // namespace nh
