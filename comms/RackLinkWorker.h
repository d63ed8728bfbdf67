#pragma once

#include "comms/RackConnection.h"
#include "model/RackModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// The worker thread ("Rack link N") of one rack slot. After a start delay it keeps the slot's rack
// connected while a device is assigned, and sends the slot's action, a poll, or the first pending
// change (channels 0..7, then rack-wide), in that order, at most one command every 60 ms.
//
// A change sent stays unconfirmed until a report the rack took after it arrives: the worker counts
// the reports each command it sent brings back (RackProtocol::reportsAnswering), so that the model can
// tell a stale report from a fresh one. After every reconnect it sends the unconfirmed changes again.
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

    using Clock = std::chrono::steady_clock;

    // Starts the thread at once. The start delay is a parameter so that tests need not wait 3 s.
    RackLinkWorker (RackModel& model, int slot, int startDelayMs = defaultStartDelayMs);

    // Stops the thread (waiting up to 10 s), then closes and deletes the connection.
    ~RackLinkWorker() override;

    void run() override;

    // Asks the worker to send the changes still pending, one every 60 ms as always, and then end; by
    // the deadline at the latest. Meanwhile it connects no more and sends no polls or actions. Any
    // thread (the session's, at its end); the caller then waits for the thread to end.
    void finishPendingChanges (Clock::time_point deadline);

private:
    // Sleep until woken, without a timed step.
    static constexpr int untilWoken = -1;
    // The pass ends the worker: it has finished its pending changes.
    static constexpr int finished = -2;
    static constexpr Clock::rep noDeadline = 0;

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

        // Per flag slot: how many StateReports the model will have counted once the rack has answered
        // every command sent so far (the model's count when the connection was made, plus the answers).
        RackModel::ReportCounts reportsExpected {};
    };

    // Thread::Listener: a stop request ends the worker's wait.
    void exitSignalSent() override;

    // One pass over the slot's state; returns how long the worker may sleep (untilWoken: no limit).
    int servePass (WorkerState&);
    int serveEstablishedLink (WorkerState&, Clock::time_point now);
    int finishPass (WorkerState&);
    bool isFinishing() const { return finishBy.load (std::memory_order_acquire) != noDeadline; }
    int millisecondsUntilNextCommand (const WorkerState&, Clock::time_point now) const;
    void sendFirstChange (WorkerState&);
    void reconnect (WorkerState&);
    void sendStart (WorkerState&);
    void send (const RackProtocol::Command&, WorkerState&);

    static int millisecondsUntil (Clock::time_point when);

    std::unique_ptr<RackLink> link;
    RackModel& model;
    const int slot;
    const int startDelayMs;

    // When the worker must have finished its pending changes (steady clock ticks; noDeadline while it
    // serves as usual). Set by the owner's thread (release), read by the worker's (acquire): a worker
    // that sees the deadline also sees every change marked before it was set, so none is left behind.
    // The wake-up signalled after it makes the worker look at once.
    std::atomic<Clock::rep> finishBy { noDeadline };

    JUCE_DECLARE_NON_COPYABLE (RackLinkWorker)
};
