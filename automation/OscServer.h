#pragma once

#include "automation/OscOptions.h"
#include "automation/OscReplyBudget.h"
#include "automation/OscSubscriptions.h"
#include "automation/RackControls.h"
#include "model/ModelChangeWatch.h"

#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// The OSC service over UDP: sets and queries of the racks' controls by their addresses
// (ControlTable), answers to the sender, /tarn/error for what is refused or bad, and feedback of every
// changed value to the subscribers. Senders outside the allowed networks are ignored and counted in
// the log; malformed datagrams are dropped.
//
// Any local program can send, and a sender address can be forged, so nothing a sender does grows the
// memory or multiplies the traffic: the queue is bounded in bytes, a datagram's messages and arguments
// are capped (OscDecoder), subscriptions are capped (OscSubscriptions), answers and errors to an
// address never exceed what it sent in the same second (OscReplyBudget), and each pass of the feedback
// sends at most feedbackPerPass messages to each subscriber. Feedback is sent on change: while anyone
// subscribes, a change of the model starts a pass (ModelChangeWatch), at most one per feedbackPeriodMs.
//
// Threads: the reading thread "OSC server" receives datagrams, keeps only allowed and well-formed ones
// and queues their messages; a socket error does not end it (it reads on after a short pause).
// Everything else (applying, answering, feedback, subscriptions) runs on the message thread, where the
// model's user side belongs. Built and destroyed on the message thread.
class OscServer : private juce::Thread,
                  private juce::AsyncUpdater,
                  private juce::Timer
{
public:
    // Feedback passes are at least this far apart, so no address is sent more than 30 times a second;
    // the last value always goes out at a later pass.
    static constexpr int feedbackPeriodMs = 34;

    // At most this many changed values go to each subscriber in one pass (about 940 a second); more
    // wait for the next passes, which go on where this one stopped and follow without a change.
    static constexpr int feedbackPerPass = 32;

    // The received messages waiting for the message thread take at most this much memory, counted
    // with their decoded arguments; more are dropped.
    static constexpr size_t queueByteLimit = 2 * 1024 * 1024;

    // Binds the port (exclusively: a second instance cannot share it) and starts reading. When the port
    // cannot be had, the server stays idle and problem() says why.
    OscServer (RackModel&, OscOptions);
    ~OscServer() override;

    bool isListening() const { return listening; }
    const juce::String& problem() const { return failure; }
    int port() const { return socket.getBoundPort(); }
    const OscOptions& options() const { return served; }

    // Message thread.
    int subscriberCount() const { return subscribers.size(); }
    std::uint64_t withheldAnswers() const { return replyBudget.withheld(); }

    // Any thread: messages dropped for a full queue, and socket errors the reading thread read past.
    std::uint64_t droppedMessages() const { return droppedCount.load (std::memory_order_relaxed); }
    std::uint64_t socketErrors() const { return socketErrorCount.load (std::memory_order_relaxed); }

private:
    struct Received
    {
        juce::String sender;
        int port;
        juce::OSCMessage message;
        std::int64_t second;       // steady second the datagram arrived in
        size_t datagramBytes;      // the datagram's size with its first message, 0 with the others
        size_t footprint;          // the memory it holds in the queue
    };

    void run() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;   // once a second: lapsed subscriptions, the log

    void handle (const Received&);
    void subscribe (const Received&, bool renew);
    void answer (const Received&, const juce::OSCMessage&);
    void sendError (const Received&, const juce::String& address, const juce::String& reason);
    void queue (const juce::String& sender, int port, std::vector<juce::OSCMessage>&&, size_t datagramBytes);
    void sendFeedback();
    void takeFeedbackSnapshot();
    void logIgnoredSenders();

    RackControls controls;
    const OscOptions served;

    juce::DatagramSocket socket;    // reading thread reads; message thread writes answers through sender
    juce::OSCSender sender;         // message thread
    bool listening = false;
    juce::String failure;

    // Reading thread pushes, message thread takes; both under queueLock.
    std::mutex queueLock;
    std::deque<Received> waiting;
    size_t waitingBytes = 0;
    juce::String lastIgnoredSender;

    // Reading thread counts, message thread logs: relaxed, each is a plain counter read whole.
    std::atomic<std::uint64_t> ignoredCount { 0 };
    std::atomic<std::uint64_t> droppedCount { 0 };
    std::atomic<std::uint64_t> socketErrorCount { 0 };
    std::uint64_t ignoredLogged = 0, droppedLogged = 0, socketErrorsLogged = 0, withheldLogged = 0;   // message thread

    // Message thread: subscribers, what may go back to each sender, the watch that starts the feedback
    // passes while anyone subscribes, and for each address of racks 1..8 the last value sent; the
    // feedback pass starts at nextFeedback.
    OscSubscriptions subscribers;
    OscReplyBudget replyBudget;
    std::vector<ControlTable::Address> feedbackAddresses;
    std::vector<juce::String> feedbackPaths;
    std::vector<juce::var> lastSent;
    size_t nextFeedback = 0;
    ModelChangeWatch feedbackWatch;

    JUCE_DECLARE_NON_COPYABLE (OscServer)
};
