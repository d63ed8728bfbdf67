#pragma once

#include <functional>

// Turns the signals that ask a process to end (SIGTERM from a desktop session ending, `kill` or a
// service manager; SIGINT from Ctrl+C; SIGHUP from a closed terminal) into an orderly stop. Once
// started, each such signal calls the handler on a thread of its own (never inside the signal handler),
// which typically posts a quit to the message thread. On Windows the console's events do the same:
// Ctrl+C, Ctrl+Break and the console closed.
namespace StopSignals
{
    // Installs the signal handlers and starts the watching thread; a second call replaces the handler.
    // The handler runs once per signal received.
    void watch (std::function<void()> onStopRequested);
}
