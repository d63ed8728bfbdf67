#include "comms/RackLinkWorker.h"

using Notify = RackFrameSocket::Notify;

RackLinkWorker::RackLinkWorker (RackModel& modelToUse, int slotToServe, int startDelay)
    : juce::Thread ("Rack link " + juce::String (slotToServe + 1)),
      link (std::make_unique<RackLink> (RackLink { nullptr, modelToUse, slotToServe })),
      model (modelToUse),
      slot (slotToServe),
      startDelayMs (startDelay)
{
    addListener (this);
    startThread();
}

RackLinkWorker::~RackLinkWorker()
{
    stopThread (10000);
    removeListener (this);

    if (link->connection != nullptr)
    {
        link->connection->disconnect (-1, Notify::yes);
        link->connection.reset();
    }

    link.reset();
}

void RackLinkWorker::exitSignalSent()
{
    model.worker (slot).wake();
}

void RackLinkWorker::finishPendingChanges (Clock::time_point deadline)
{
    finishBy.store (std::max<Clock::rep> (deadline.time_since_epoch().count(), noDeadline + 1), std::memory_order_release);
    model.worker (slot).wake();
}

int RackLinkWorker::millisecondsUntil (Clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds> (when - Clock::now()).count();
    return (int) std::max<decltype (left)> (0, left);
}

void RackLinkWorker::run()
{
    auto worker = model.worker (slot);
    const auto startAt = Clock::now() + std::chrono::milliseconds (startDelayMs);

    // Work that arrives during the start delay waits for its end; only a stop request (or one to
    // finish: nothing can be pending on a link not yet made) ends it early.
    while (Clock::now() < startAt)
    {
        if (threadShouldExit() || isFinishing())
            return;

        worker.waitForWork (millisecondsUntil (startAt));
    }

    link->connection = std::make_unique<RackConnection> (link->model, link->slot);
    WorkerState state;

    while (! threadShouldExit())
    {
        // A pass that throws (it can only run out of memory, building a command) is dropped with a
        // line on stderr; the next pass, a command spacing later, starts afresh.
        int sleepMs = commandSpacingMs;

        try
        {
            sleepMs = isFinishing() ? finishPass (state) : servePass (state);
        }
        catch (const std::exception& e)
        {
            logFailure ("the link of slot " + juce::String (slot + 1) + " dropped a pass", e.what());
        }

        if (sleepMs == finished)
            return;

        if (sleepMs != 0 && ! threadShouldExit())
            worker.waitForWork (sleepMs);
    }
}

int RackLinkWorker::servePass (WorkerState& state)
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
        state.linkStepDue.reset();
        worker.darkenIndicators();
        worker.setConnected (false);
        worker.setLinkState (LinkState::none);
        return untilWoken;
    }

    if (worker.address().isEmpty())
        return untilWoken;

    // Every new address comes with a request. The request is taken before the address is read: the
    // address that came with it (or a newer one) is the one used.
    if (worker.takeReconnectRequest())
    {
        state.currentAddress = worker.address();
        reconnect (state);
        return millisecondsUntil (*state.linkStepDue);
    }

    // No address asked for yet.
    if (state.currentAddress.isEmpty())
        return untilWoken;

    if (state.linkStepDue && Clock::now() < *state.linkStepDue)
        return millisecondsUntil (*state.linkStepDue);

    const bool startDue = state.linkStepDue.has_value();
    state.linkStepDue.reset();

    if (! connection.isConnected())
    {
        // A link that ended, or an attempt that failed: tried again now, then every 2 s.
        worker.setConnected (false);
        state.failing = true;
        reconnect (state);
        return millisecondsUntil (*state.linkStepDue);
    }

    if (startDue)
        sendStart (state);

    if (! state.linkEstablished)
        return untilWoken;

    return serveEstablishedLink (state, Clock::now());
}

void RackLinkWorker::reconnect (WorkerState& state)
{
    auto& connection = *link->connection;
    auto worker = model.worker (slot);

    // Disconnecting first stops the reading thread, so no late indicator report can light the lamps
    // again after they are darkened, and the report counts stand still: the new connection's answers
    // are counted from them. A change whose command may have been lost with the old connection goes
    // out again once the new one is started.
    connection.disconnect (-1, Notify::yes);
    worker.darkenIndicators();

    for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
        state.reportsExpected[(size_t) flagSlot] = worker.stateReportCount (flagSlot);

    worker.resendUnconfirmed();
    worker.setLinkState (LinkState::connecting);

    if (! connection.connectToSocket (state.currentAddress, RackProtocol::controlPort, RackProtocol::connectTimeoutMs))
        worker.setLinkState (LinkState::notReachable);

    // The start command follows one step later: 60 ms, or 2 s while the link keeps failing.
    state.linkStepDue = Clock::now() + std::chrono::milliseconds (state.failing ? failingPeriodMs : commandSpacingMs);
    state.linkEstablished = false;
}

void RackLinkWorker::sendStart (WorkerState& state)
{
    auto worker = model.worker (slot);
    send (RackProtocol::makeStartCommand(), state);
    state.failing = false;
    state.linkEstablished = true;
    worker.setConnected (true);
    worker.setLinkState (LinkState::connected);
    worker.markNewConnection();
}

int RackLinkWorker::serveEstablishedLink (WorkerState& state, Clock::time_point now)
{
    auto& connection = *link->connection;
    auto worker = model.worker (slot);

    worker.takeRackWidePushRequest();

    if (! worker.hasPendingWork())
        return untilWoken;

    if (const int wait = millisecondsUntilNextCommand (state, now); wait > 0)
        return wait;

    if (const int action = worker.takeAction(); action != 0)
    {
        if (connection.isConnected())
            send (RackProtocol::makeActionCommand (action), state);
    }
    else if (worker.takePollRequest())
    {
        const auto poll = RackProtocol::makePollCommand();

        if (connection.isConnected())
            send (poll, state);
    }
    else if (connection.isConnected())
    {
        sendFirstChange (state);
    }

    // More work waits for the 60 ms mark; work that arrives later wakes the worker.
    return worker.hasPendingWork() ? commandSpacingMs : untilWoken;
}

int RackLinkWorker::finishPass (WorkerState& state)
{
    auto worker = model.worker (slot);
    const auto now = Clock::now();
    const Clock::time_point deadline { Clock::duration (finishBy.load (std::memory_order_acquire)) };

    if (! state.linkEstablished || ! link->connection->isConnected() || ! worker.hasPendingChange() || now >= deadline)
        return finished;

    if (const int wait = millisecondsUntilNextCommand (state, now); wait > 0)
        return std::min (wait, std::max (1, millisecondsUntil (deadline)));

    sendFirstChange (state);
    return 0;
}

int RackLinkWorker::millisecondsUntilNextCommand (const WorkerState& state, Clock::time_point now) const
{
    // The start command counts: no two commands reach a rack less than 60 ms apart.
    if (! state.lastCommandAt)
        return 0;

    const auto nextAllowed = *state.lastCommandAt + std::chrono::milliseconds (commandSpacingMs);
    return now < nextAllowed ? std::max (1, millisecondsUntil (nextAllowed)) : 0;
}

void RackLinkWorker::sendFirstChange (WorkerState& state)
{
    auto worker = model.worker (slot);

    // A change that meets a broken link stays unconfirmed, and goes out again after the reconnect.
    const auto reportsBefore = state.reportsExpected;
    RackProtocol::sendFirstChange (worker, reportsBefore, [&] (int, const RackProtocol::Command& command) { send (command, state); });
}

void RackLinkWorker::send (const RackProtocol::Command& command, WorkerState& state)
{
    state.lastCommandAt = Clock::now();
    // A command that does not go out stays unconfirmed: it goes out again once the link is repaired.
    (void) link->connection->sendMessage (juce::MemoryBlock (command.data(), command.size()));

    const auto answers = RackProtocol::reportsAnswering (command);

    for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
        if ((answers >> flagSlot) & 1)
            ++state.reportsExpected[(size_t) flagSlot];
}
