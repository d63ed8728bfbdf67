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

    auto worker = model.worker (slot);

    if (! worker.isAssigned())
    {
        if (connection.isConnected())
            connection.disconnect (-1, Notify::yes);

        // Also when the link had dropped on its own just before: an empty slot never shows as
        // connected or lit.
        state.linkEstablished = false;
        worker.darkenIndicators();
        worker.setConnected (false);
        return;
    }

    if (worker.address().isEmpty())
        return;

    // The request is taken before the address is read: the address that came with it is the one used.
    const bool reconnectRequested = worker.takeReconnectRequest();
    const auto address = worker.address();

    if (reconnectRequested || address != state.currentAddress)
    {
        state.currentAddress = address;
        reconnect (state);
        return;
    }

    if (! connection.isConnected())
    {
        worker.setConnected (false);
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
    model.worker (slot).darkenIndicators();
    connection.connectToSocket (state.currentAddress, RackProtocol::controlPort, RackProtocol::connectTimeoutMs);
    state.pendingStart = true;
    state.linkEstablished = false;
}

void RackLinkWorker::serveEstablishedLink (LinkState& state)
{
    auto& connection = *link->connection;
    auto worker = model.worker (slot);

    if (state.pendingStart && connection.isConnected())
    {
        state.tickPeriodMs = tickMs;
        const auto start = RackProtocol::makeStartCommand();

        if (connection.isConnected())
        {
            send (start);
            state.pendingStart = false;
            worker.setConnected (true);
            worker.markNewConnection();
            state.linkEstablished = true;
        }
    }

    if (! state.linkEstablished)
        return;

    worker.takeRackWidePushRequest();

    if (const int action = worker.takeAction(); action != 0)
    {
        if (connection.isConnected())
            send (RackProtocol::makeActionCommand (action));

        return;
    }

    if (worker.takePollRequest())
    {
        const auto poll = RackProtocol::makePollCommand();

        if (connection.isConnected())
            send (poll);

        return;
    }

    if (! connection.isConnected())
        return;

    // A change that meets a broken link is lost with the failed send, not retried.
    if (const auto change = RackProtocol::claimFirstChange (worker))
    {
        send (change->command);
        worker.releaseChange (change->flagSlot);
    }
}

void RackLinkWorker::send (const RackProtocol::Command& command)
{
    link->connection->sendMessage (juce::MemoryBlock (command.data(), command.size()));
}
