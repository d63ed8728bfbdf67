#pragma once

#include "comms/RackConnection.h"
#include "model/RackModel.h"

#include <juce_core/juce_core.h>

#include <memory>

// The worker thread ("New Rack Control") of one rack slot. After a start delay it keeps the slot's
// rack connected while a device is assigned, and every tick (60 ms, 2000 ms while the link keeps
// failing) sends at most one command: the selected rack's action, else a poll, else the first pending
// change (channels 0..7, then rack-wide). Replies reach the model through the connection.
//
// It works on the model through the slot's WorkerSide; the connection's reading thread applies the
// rack's replies through the slot's ReportSide.
class RackLinkWorker : public juce::Thread
{
public:
    static constexpr int defaultStartDelayMs = 3000;
    static constexpr int tickMs = 60;
    static constexpr int failingTickMs = 2000;

    // Starts the thread at once. The start delay is a parameter so that tests need not wait 3 s.
    RackLinkWorker (RackModel& model, int slot, int startDelayMs = defaultStartDelayMs);

    // Stops the thread (waiting up to 10 s), then closes and deletes the connection.
    ~RackLinkWorker() override;

    void run() override;

private:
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
    struct LinkState
    {
        juce::String currentAddress { "0,0,0,0" }; // matches no real address
        int tickPeriodMs = tickMs;
        bool pendingStart = false;
        bool linkEstablished = false;
    };

    void tick (LinkState&);
    void reconnect (LinkState&);
    void serveEstablishedLink (LinkState&);
    void send (const RackProtocol::Command&);

    std::unique_ptr<RackLink> link;
    RackModel& model;
    const int slot;
    const int startDelayMs;

    JUCE_DECLARE_NON_COPYABLE (RackLinkWorker)
};
