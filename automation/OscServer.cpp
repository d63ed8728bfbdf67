/*
 * A reading thread takes datagrams off the bound UDP socket, keeps those from allowed senders that
 * decode, and queues their messages under queueLock with their memory footprint. An async update
 * then swaps the queue out on the message thread, credits each datagram to the reply budget, and
 * handles each message as a subscription, a query or a set. Answers and errors go back only when
 * the budget allows. A once-a-second timer drops lapsed subscriptions and old budget seconds and
 * logs the counters. The change watch drives feedback passes that send changed values to every
 * subscriber.
 */
#include "automation/OscServer.h"

#include "automation/OscDecoder.h"
#include "platform/Platform.h"

#include <chrono>

namespace
{
    constexpr int readBufferSize = 65536;

    // After a socket error the reading thread pauses this long before it reads on, so that an error
    // that repeats cannot make it spin.
    constexpr int pauseAfterErrorMs = 50;

    // Steady seconds do not jump with the wall clock, so budget seconds stay in order.
    std::int64_t steadySecond()
    {
        return std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Rounds up to a multiple of four, the OSC field alignment: 5 becomes 8, and 8 stays 8.
    size_t padded (size_t bytes) { return (bytes + 3) & ~(size_t) 3; }

    // The size of a message on the wire (OSC 1.0), for the reply budget.
    size_t encodedSize (const juce::OSCMessage& message)
    {
        // The address pattern counts with its terminating zero. The type tag string is a comma,
        // one tag per argument and a zero, hence size() + 2. For "/a" with no arguments: 3 padded
        // to 4, plus 2 padded to 4, gives 8.
        auto bytes = padded ((size_t) message.getAddressPattern().toString().getNumBytesAsUTF8() + 1)
                   + padded ((size_t) message.size() + 2);

        for (const auto& argument : message)
        {
            // Strings are zero-terminated and padded. Blobs carry a 4-byte size before their
            // padded data. Every other argument is counted as 4 bytes.
            if (argument.isString())    bytes += padded ((size_t) argument.getString().getNumBytesAsUTF8() + 1);
            else if (argument.isBlob()) bytes += 4 + padded (argument.getBlob().getSize());
            else                        bytes += 4;
        }

        return bytes;
    }

    // The memory a decoded message holds, besides its queue entry.
    size_t memoryOf (const juce::OSCMessage& message)
    {
        // Counts text and blob bytes plus one OSCArgument per argument, so the queue limit follows
        // what a decoded message holds, not its datagram size.
        auto bytes = (size_t) message.getAddressPattern().toString().getNumBytesAsUTF8();

        for (const auto& argument : message)
        {
            bytes += sizeof (juce::OSCArgument);

            if (argument.isString()) bytes += (size_t) argument.getString().getNumBytesAsUTF8();
            if (argument.isBlob())   bytes += argument.getBlob().getSize();
        }

        return bytes;
    }

    juce::var valueOf (const juce::OSCArgument& argument)
    {
        // Float32 widens to double so RackControls sees a number. Any other argument type becomes
        // a void var, which every setter refuses as a wrong type.
        if (argument.isInt32())   return argument.getInt32();
        if (argument.isFloat32()) return (double) argument.getFloat32();
        if (argument.isString())  return argument.getString();
        return {};
    }

    juce::OSCArgument argumentOf (const juce::var& value)
    {
        // Doubles go out as float32; everything that is neither string nor double goes out as
        // int32.
        if (value.isString()) return juce::OSCArgument (value.toString());
        if (value.isDouble()) return juce::OSCArgument ((float) (double) value);
        return juce::OSCArgument ((juce::int32) (int) value);
    }

    // A value that changed, told apart by type as well (a gain of 40 and an input "40" differ).
    bool differs (const juce::var& a, const juce::var& b)
    {
        return a.isString() != b.isString() || a != b;
    }
}

OscServer::OscServer (RackModel& model, OscOptions o)
    : juce::Thread ("OSC server"), controls (model), served (std::move (o)),
      feedbackWatch (model, feedbackPeriodMs, [this] { sendFeedback(); })
{
    Platform::prepareSockets();
    Platform::claimPortExclusively (socket.getRawSocketHandle());
    Platform::ignorePortUnreachable (socket.getRawSocketHandle());

    // On failure the constructor returns with listening false and neither the thread nor the timer
    // started, so the server stays idle.
    if (! socket.bindToPort (served.port, served.address))
    {
        failure = "OSC: port " + juce::String (served.port) + " on " + served.address
                  + " is taken (another program, perhaps a second instance, uses it); running without OSC";
        return;
    }

    // Answers and feedback go out through the bound socket, so they leave from the port the
    // service listens on.
    sender.connectToSocket (socket, served.address, served.port);

    // Lists every address of racks 1..rackNumbers once, in a fixed order; lastSent and
    // nextFeedback index into that order.
    for (int rack = 1; rack <= ControlTable::rackNumbers; ++rack)
        for (const auto& address : ControlTable::addressesOfRack (rack))
        {
            feedbackAddresses.push_back (address);
            feedbackPaths.push_back (ControlTable::oscAddressOf (address));
        }

    listening = true;
    startThread();
    // Ticks once a second for lapsed subscriptions, old budget seconds and the log.
    startTimer (1000);
}

OscServer::~OscServer()
{
    // Feedback and the timer stop first, so no pass starts during shutdown. The thread stops
    // before cancelPendingUpdate, so it cannot trigger a new update after the cancel. Only then is
    // the socket closed.
    feedbackWatch.setWatching (false);
    stopTimer();
    signalThreadShouldExit();
    stopThread (5000);
    cancelPendingUpdate();
    sender.disconnect();
    socket.shutdown();
}

//==============================================================================
void OscServer::run()
{
    Platform::nameCurrentThread ("OSC server");
    juce::HeapBlock<char> buffer (readBufferSize);

    while (! threadShouldExit())
    {
        // The 100 ms timeout bounds how long the loop goes without checking threadShouldExit.
        const auto ready = socket.waitUntilReady (true, 100);

        juce::String senderAddress;
        int senderPort = 0;
        const auto size = ready > 0 ? socket.read (buffer.getData(), readBufferSize, false, senderAddress, senderPort) : 0;

        // An error (on Windows, say, a reset reported for an earlier datagram) ends nothing: the socket
        // still listens, and the service with it.
        if (ready < 0 || size < 0)
        {
            socketErrorCount.fetch_add (1, std::memory_order_relaxed);
            wait (pauseAfterErrorMs);
            continue;
        }

        // A timeout and an empty datagram both end here, without a count.
        if (size == 0)
            continue;

        if (! served.allows (senderAddress))
        {
            ignoredCount.fetch_add (1, std::memory_order_relaxed);
            // lastIgnoredSender is shared with the log on the message thread, so it is written
            // under queueLock.
            const std::lock_guard<std::mutex> lock (queueLock);
            lastIgnoredSender = senderAddress;
            continue;
        }

        // Datagrams that do not decode are dropped without a count.
        if (auto messages = OscDecoder::decode (buffer.getData(), (size_t) size))
        {
            queue (senderAddress, senderPort, std::move (*messages), (size_t) size);
            // Datagrams queued before the message thread runs are all taken by one
            // handleAsyncUpdate.
            triggerAsyncUpdate();
        }
    }
}

void OscServer::queue (const juce::String& sender, int port, std::vector<juce::OSCMessage>&& messages, size_t datagramBytes)
{
    // Every message of one datagram carries the same second, read before the lock is taken.
    const auto second = steadySecond();
    const std::lock_guard<std::mutex> lock (queueLock);

    for (auto& message : messages)
    {
        const auto footprint = sizeof (Received) + memoryOf (message);

        // Each message is checked on its own, so a datagram can be queued in part: a message that
        // would pass the limit is dropped and counted, while a later, smaller one may still fit.
        if (waitingBytes + footprint > queueByteLimit)
        {
            droppedCount.fetch_add (1, std::memory_order_relaxed);
            continue;
        }

        waitingBytes += footprint;
        waiting.push_back ({ sender, port, std::move (message), second, datagramBytes, footprint });
        // Only the first queued message carries the datagram's size, so the budget credits each
        // datagram once. If the first message is dropped, the next queued one carries the size
        // instead.
        datagramBytes = 0;
    }
}

void OscServer::handleAsyncUpdate()
{
    std::deque<Received> taken;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        // Swapping the queue out whole lets handling, which sends and edits the model, run without
        // holding queueLock against the reading thread.
        taken.swap (waiting);
        waitingBytes = 0;
    }

    for (const auto& received : taken)
    {
        // Credited before handling, so this message's answers can spend it; messages carrying 0
        // bytes add nothing.
        replyBudget.received (received.sender, received.second, received.datagramBytes);
        handle (received);
    }
}

//==============================================================================
void OscServer::handle (const Received& received)
{
    const auto& message = received.message;
    const auto path = message.getAddressPattern().toString();

    if (path == "/tarn/subscribe" || path == "/tarn/unsubscribe")
        return subscribe (received, path == "/tarn/subscribe");

    const auto parsed = ControlTable::parseOscAddress (path);

    if (! parsed.address)
        return sendError (received, path, parsed.error);

    // A message without arguments is a query; the reply echoes the path with the current value.
    if (message.isEmpty())
    {
        juce::OSCMessage reply { juce::OSCAddressPattern (path) };
        reply.addArgument (argumentOf (controls.get (*parsed.address)));
        return answer (received, reply);
    }

    if (message.size() > 1)
        return sendError (received, path, "one value expected");

    // An empty reason means the set was applied, and a set that succeeds sends no answer.
    const auto reason = controls.set (*parsed.address, valueOf (message[0]));

    // An applied edit wakes its slot's worker through the model, so it goes out at once.
    if (reason.isNotEmpty())
        sendError (received, path, reason);
}

void OscServer::subscribe (const Received& received, bool renew)
{
    const auto& message = received.message;
    // Without an argument, the subscription goes to the port the message came from.
    int port = received.port;

    if (message.size() > 1 || (message.size() == 1 && ! message[0].isInt32()))
        return sendError (received, message.getAddressPattern().toString(), "wrong type: optional int port");

    if (message.size() == 1)
        port = message[0].getInt32();

    if (port < 1 || port > 65535)
        return sendError (received, message.getAddressPattern().toString(), "port out of range (1..65535)");

    // Unsubscribing an unknown address and port changes nothing, and nothing is answered.
    if (! renew)
        return subscribers.unsubscribe (received.sender, port);

    // Read before subscribing, so only the step from no subscribers to one starts the watch and
    // takes a snapshot; renewals and later subscribers do neither.
    const bool first = subscribers.empty();

    if (const auto refused = subscribers.subscribe (received.sender, port, juce::Time::getCurrentTime()); refused.isNotEmpty())
        return sendError (received, message.getAddressPattern().toString(), refused);

    // Watching first: a change made while the snapshot is taken still starts a pass.
    if (first)
    {
        feedbackWatch.setWatching (true);
        takeFeedbackSnapshot();
    }
}

void OscServer::answer (const Received& received, const juce::OSCMessage& reply)
{
    // An answer the budget refuses is counted there as withheld and is not sent.
    if (replyBudget.spend (received.sender, received.second, encodedSize (reply)))
        sender.sendToIPAddress (received.sender, received.port, reply);
}

void OscServer::sendError (const Received& received, const juce::String& address, const juce::String& reason)
{
    answer (received, juce::OSCMessage ("/tarn/error", address + ": " + reason));
}

//==============================================================================
void OscServer::timerCallback()
{
    subscribers.dropLapsed (juce::Time::getCurrentTime());
    // Keeps the current and the previous second, so messages that arrived just before a second
    // ended can still spend what their datagram credited.
    replyBudget.forgetBefore (steadySecond() - 1);

    // Once the last subscription lapses or is withdrawn, passes stop; the next first subscriber
    // restarts them with a new snapshot.
    if (subscribers.empty())
        feedbackWatch.setWatching (false);

    logIgnoredSenders();
}

void OscServer::takeFeedbackSnapshot()
{
    // Rebuilt in the order of feedbackAddresses, so index i names the same control in both.
    lastSent.clear();

    for (const auto& address : feedbackAddresses)
        lastSent.push_back (controls.get (address));
}

void OscServer::sendFeedback()
{
    // Every subscriber gets the same messages, so a bound on the pass is one on each subscriber. The
    // pass goes round from where the last one stopped, so that values that change all the time (the
    // signal lamps) cannot keep the others waiting.
    int sent = 0;

    // Each address is checked at most once per pass. For example, with 100 addresses and
    // nextFeedback at 98, the pass checks 98, 99, 0, 1 and so on, and stops after 100 checks or 32
    // sends. The next pass starts after the last address checked.
    for (size_t checked = 0; checked < feedbackAddresses.size() && sent < feedbackPerPass; ++checked)
    {
        const auto i = nextFeedback;
        nextFeedback = (nextFeedback + 1) % feedbackAddresses.size();
        auto value = controls.get (feedbackAddresses[i]);

        if (! differs (value, lastSent[i]))
            continue;

        juce::OSCMessage message { juce::OSCAddressPattern (feedbackPaths[i]) };
        message.addArgument (argumentOf (value));

        // One message is built and sent to every subscriber.
        subscribers.forEach ([&] (const juce::String& address, int port) { sender.sendToIPAddress (address, port, message); });

        lastSent[i] = std::move (value);
        ++sent;
    }

    // A full pass may have left changed values behind: the next one follows after the gap.
    if (sent == feedbackPerPass)
        feedbackWatch.callAgainAfterGap();
}

void OscServer::logIgnoredSenders()
{
    // A counter is logged only when it changed since the last tick, so a quiet service writes
    // nothing.
    const auto ignored = ignoredCount.load (std::memory_order_relaxed);
    const auto dropped = droppedCount.load (std::memory_order_relaxed);

    if (ignored != ignoredLogged)
    {
        juce::String last;

        {
            const std::lock_guard<std::mutex> lock (queueLock);
            last = lastIgnoredSender;
        }

        juce::Logger::writeToLog ("OSC: " + juce::String (ignored) + " message(s) ignored from senders outside the allowed networks (last from "
                                  + last + ")");
        ignoredLogged = ignored;
    }

    if (dropped != droppedLogged)
    {
        juce::Logger::writeToLog ("OSC: " + juce::String (dropped) + " message(s) dropped: more arrived than could be applied");
        droppedLogged = dropped;
    }

    if (const auto errors = socketErrors(); errors != socketErrorsLogged)
    {
        juce::Logger::writeToLog ("OSC: " + juce::String (errors) + " socket error(s) read past");
        socketErrorsLogged = errors;
    }

    if (const auto withheld = replyBudget.withheld(); withheld != withheldLogged)
    {
        juce::Logger::writeToLog ("OSC: " + juce::String (withheld) + " answer(s) withheld: more than their address sent in that second");
        withheldLogged = withheld;
    }
}
