#include "automation/OscServer.h"

#include "automation/OscDecoder.h"
#include "platform/Platform.h"

namespace
{
    constexpr int readBufferSize = 65536;

    juce::var valueOf (const juce::OSCArgument& argument)
    {
        if (argument.isInt32())   return argument.getInt32();
        if (argument.isFloat32()) return (double) argument.getFloat32();
        if (argument.isString())  return argument.getString();
        return {};
    }

    juce::OSCArgument argumentOf (const juce::var& value)
    {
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
    : juce::Thread ("OSC server"), controls (model), served (std::move (o))
{
    Platform::prepareSockets();
    Platform::claimPortExclusively (socket.getRawSocketHandle());

    if (! socket.bindToPort (served.port, served.address))
    {
        failure = "OSC: port " + juce::String (served.port) + " on " + served.address
                  + " is taken (another program, perhaps a second instance, uses it); running without OSC";
        return;
    }

    sender.connectToSocket (socket, served.address, served.port);

    for (int rack = 1; rack <= ControlTable::rackNumbers; ++rack)
        for (const auto& address : ControlTable::addressesOfRack (rack))
        {
            feedbackAddresses.push_back (address);
            feedbackPaths.push_back (ControlTable::oscAddressOf (address));
        }

    listening = true;
    startThread();
    startTimer (housekeepingTimer, 1000);
}

OscServer::~OscServer()
{
    stopTimer (feedbackTimer);
    stopTimer (housekeepingTimer);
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
        const auto ready = socket.waitUntilReady (true, 100);

        if (ready < 0)
            return;

        if (ready == 0)
            continue;

        juce::String senderAddress;
        int senderPort = 0;
        const auto size = socket.read (buffer.getData(), readBufferSize, false, senderAddress, senderPort);

        if (size <= 0)
            continue;

        if (! served.allows (senderAddress))
        {
            ignoredCount.fetch_add (1, std::memory_order_relaxed);
            const std::lock_guard<std::mutex> lock (queueLock);
            lastIgnoredSender = senderAddress;
            continue;
        }

        auto messages = OscDecoder::decode (buffer.getData(), (size_t) size);

        if (! messages)
            continue;

        {
            const std::lock_guard<std::mutex> lock (queueLock);

            for (auto& message : *messages)
            {
                if (queue.size() >= queueLimit)
                {
                    droppedCount.fetch_add (1, std::memory_order_relaxed);
                    continue;
                }

                queue.push_back ({ senderAddress, senderPort, std::move (message) });
            }
        }

        triggerAsyncUpdate();
    }
}

void OscServer::handleAsyncUpdate()
{
    std::deque<Received> taken;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        taken.swap (queue);
    }

    for (const auto& received : taken)
        handle (received);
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

    if (message.isEmpty())
    {
        juce::OSCMessage reply { juce::OSCAddressPattern (path) };
        reply.addArgument (argumentOf (controls.get (*parsed.address)));
        return answer (received, reply);
    }

    if (message.size() > 1)
        return sendError (received, path, "one value expected");

    const auto reason = controls.set (*parsed.address, valueOf (message[0]));

    // An applied edit wakes its slot's worker through the model, so it goes out at once.
    if (reason.isNotEmpty())
        sendError (received, path, reason);
}

void OscServer::subscribe (const Received& received, bool renew)
{
    const auto& message = received.message;
    int port = received.port;

    if (message.size() > 1 || (message.size() == 1 && ! message[0].isInt32()))
        return sendError (received, message.getAddressPattern().toString(), "wrong type: optional int port");

    if (message.size() == 1)
        port = message[0].getInt32();

    if (port < 1 || port > 65535)
        return sendError (received, message.getAddressPattern().toString(), "port out of range (1..65535)");

    std::erase_if (subscribers, [&] (const Subscriber& s) { return s.address == received.sender && s.port == port; });

    if (! renew)
        return;

    if (subscribers.empty())
        takeFeedbackSnapshot();

    subscribers.push_back ({ received.sender, port, juce::Time::getCurrentTime() + juce::RelativeTime::seconds (subscriptionSeconds) });

    if (! isTimerRunning (feedbackTimer))
        startTimer (feedbackTimer, feedbackPeriodMs);
}

void OscServer::answer (const Received& received, const juce::OSCMessage& reply)
{
    sender.sendToIPAddress (received.sender, received.port, reply);
}

void OscServer::sendError (const Received& received, const juce::String& address, const juce::String& reason)
{
    answer (received, juce::OSCMessage ("/tarn/error", address + ": " + reason));
}

//==============================================================================
void OscServer::timerCallback (int timerId)
{
    if (timerId == feedbackTimer)
        return sendFeedback();

    const auto now = juce::Time::getCurrentTime();
    std::erase_if (subscribers, [now] (const Subscriber& s) { return s.lapses < now; });

    if (subscribers.empty())
        stopTimer (feedbackTimer);

    logIgnoredSenders();
}

void OscServer::takeFeedbackSnapshot()
{
    lastSent.clear();

    for (const auto& address : feedbackAddresses)
        lastSent.push_back (controls.get (address));
}

void OscServer::sendFeedback()
{
    for (size_t i = 0; i < feedbackAddresses.size(); ++i)
    {
        auto value = controls.get (feedbackAddresses[i]);

        if (! differs (value, lastSent[i]))
            continue;

        juce::OSCMessage message { juce::OSCAddressPattern (feedbackPaths[i]) };
        message.addArgument (argumentOf (value));

        for (const auto& subscriber : subscribers)
            sender.sendToIPAddress (subscriber.address, subscriber.port, message);

        lastSent[i] = std::move (value);
    }
}

void OscServer::logIgnoredSenders()
{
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
}
