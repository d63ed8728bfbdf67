#pragma once

#include "comms/RackConnection.h"
#include "model/RackModel.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <memory>
#include <optional>

// The worker thread ("Rack link N") of one rack slot. After a start delay it keeps the slot's rack
// connected while a device is assigned, and sends the selected rack's action, a poll, or the first
// pending change (channels 0..7, then rack-wide), in that order, at most one command every 60 ms.
//
// It sleeps until the model gives it work (a change flag, a request, a new address or assignment) or
// its next timed step is due: the start command 60 ms after a connection (2 s while the link keeps
// failing), a new attempt 2 s after a failed one, or the next command 60 ms after the last. A pending
// command leaves at once when the last one left 60 ms ago or more. The connection wakes it when the
// link ends, so a broken link is repaired at once.
//
// It works on the model through the slot's WorkerSide; the connection's reading thread applies the
// rack's replies through the slot's ReportSide.
class RackLinkWorker : public juce::Thread,
                       private juce::Thread::Listener
{
public:
    static constexpr int defaultStartDelayMs = 3000;
    static constexpr int commandSpacingMs = 60;
    static constexpr int failingPeriodMs = 2000;

    // Starts the thread at once. The start delay is a parameter so that tests need not wait 3 s.
    RackLinkWorker (RackModel& model, int slot, int startDelayMs = defaultStartDelayMs);

    // Stops the thread (waiting up to 10 s), then closes and deletes the connection.
    ~RackLinkWorker() override;

    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    // Sleep until woken, without a timed step.
    static constexpr int untilWoken = -1;

    // What the worker owns besides its thread. The connection is created by the worker's thread at the
    // end of the start delay and used only by it, then deleted by the destructor once the thread is
    // stopped.
    struct RackLink
    {
        std::unique_ptr<RackConnection> connection;
        RackModel& model;
        const int slot;
    };

    // State that lives only on the worker's thread.
    struct WorkerState
    {
        juce::String currentAddress;                // the address of the last request
        bool failing = false;                       // attempts keep failing: steps 2 s apart
        bool linkEstablished = false;               // the start command has gone out on this connection
        std::optional<Clock::time_point> linkStepDue;   // the start command, or the next attempt
        std::optional<Clock::time_point> lastCommandAt;
    };

    // Thread::Listener: a stop request ends the worker's wait.
    void exitSignalSent() override;

    // One pass over the slot's state; returns how long the worker may sleep (untilWoken: no limit).
    int servePass (WorkerState&);
    int serveEstablishedLink (WorkerState&, Clock::time_point now);
    void reconnect (WorkerState&);
    void sendStart (WorkerState&);
    void send (const RackProtocol::Command&, WorkerState&);

    static int millisecondsUntil (Clock::time_point when);

    std::unique_ptr<RackLink> link;
    RackModel& model;
    const int slot;
    const int startDelayMs;

    JUCE_DECLARE_NON_COPYABLE (RackLinkWorker)
};
