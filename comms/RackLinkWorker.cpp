#include "comms/RackLinkWorker.h"

using Notify = BoundedInterprocessConnection::Notify;

RackLinkWorker::RackLinkWorker (RackModel& modelToUse, int slotToServe, int startDelay)
    : juce::Thread ("New Rack Control"),
      link (std::make_unique<RackLink> (RackLink { nullptr, modelToUse, slotToServe })),
      model (modelToUse),
      slot (slotToServe),
      startDelayMs (startDelay)
{
    startThread();
}

RackLinkWorker::~RackLinkWorker()
{
    stopThread (10000);

    if (link->connection != nullptr)
    {
        link->connection->disconnect (-1, Notify::yes);
        link->connection.reset();
    }

    link.reset();
}

void RackLinkWorker::run()
{
    constexpr int delayStepMs = 10;

    for (int step = 0; step < startDelayMs / delayStepMs; ++step)
    {
        wait (delayStepMs);

        if (threadShouldExit())
            return;
    }

    link->connection = std::make_unique<RackConnection> (link->model, link->slot);
    LinkState state;

    while (! threadShouldExit())
    {
        // Whatever goes wrong in one tick (even running out of memory while building a command) is
        // dropped; the next tick starts afresh.
        try
        {
            tick (state);
        }
        catch (...)
        {
        }

        // Unlike a plain sleep, this wait ends at once when the thread is asked to stop, so closing the
        // window never waits out a 2 s period.
        wait (state.tickPeriodMs);
    }
}

void RackLinkWorker::tick (LinkState& state)
{
    auto& connection = *link->connection;

    if (model.discoveryIndex[slot] == -1)
    {
        if (connection.isConnected())
            connection.disconnect (-1, Notify::yes);

        // Also when the link had dropped on its own just before: an empty slot never shows as
        // connected or lit.
        state.linkEstablished = false;
        darkenIndicators();
        model.racks[slot].values[Param::commsConnected] = 0;
        return;
    }

    const auto address = model.racks[slot].address.get();

    if (address.isEmpty())
        return;

    if (model.reconnectRequest[slot] != 0 || address != state.currentAddress)
    {
        model.reconnectRequest[slot] = 0;
        state.currentAddress = address;
        reconnect (state);
        return;
    }

    if (! connection.isConnected())
    {
        model.racks[slot].values[Param::commsConnected] = 0;
        reconnect (state);
        state.tickPeriodMs = failingTickMs;
        return;
    }

    serveEstablishedLink (state);
}

void RackLinkWorker::reconnect (LinkState& state)
{
    auto& connection = *link->connection;

    // Disconnecting first stops the reading thread, so no late indicator report can light the lamps
    // again after they are darkened.
    connection.disconnect (-1, Notify::yes);
    darkenIndicators();
    connection.connectToSocket (state.currentAddress, RackProtocol::controlPort, RackProtocol::connectTimeoutMs);
    state.pendingStart = true;
    state.linkEstablished = false;
}

void RackLinkWorker::serveEstablishedLink (LinkState& state)
{
    auto& connection = *link->connection;

    if (state.pendingStart && connection.isConnected())
    {
        state.tickPeriodMs = tickMs;
        const auto start = RackProtocol::makeStartCommand();

        if (connection.isConnected())
        {
            send (start);
            state.pendingStart = false;
            model.racks[slot].values[Param::commsConnected] = 1;
            model.justConnected[slot] = 1;
            state.linkEstablished = true;
        }
    }

    if (! state.linkEstablished)
        return;

    if (model.globalsPushRequest[slot] != 0)
    {
        model.globalsPushRequest[slot] = 0;
        model.changeFlags[slot][rackWideFlag] = 1;
    }

    if (model.selectedRack == slot && model.actionRequest != 0)
    {
        const auto action = RackProtocol::makeActionCommand (model.actionRequest);
        model.actionRequest = 0;

        if (connection.isConnected())
            send (action);

        return;
    }

    if (model.infoRequest[slot] != 0)
    {
        model.infoRequest[slot] = 0;
        const auto poll = RackProtocol::makePollCommand();

        if (connection.isConnected())
            send (poll);

        return;
    }

    if (! connection.isConnected())
        return;

    // A change that meets a broken link is lost with the failed send, not retried.
    if (const auto change = RackProtocol::claimFirstChange (model, slot))
    {
        send (change->command);
        RackProtocol::releaseChange (model, slot, change->flagSlot);
    }
}

void RackLinkWorker::send (const RackProtocol::Command& command)
{
    link->connection->sendMessage (juce::MemoryBlock (command.data(), command.size()));
}

void RackLinkWorker::darkenIndicators()
{
    for (auto& led : model.signalLeds[slot])
        led = 0;
}
