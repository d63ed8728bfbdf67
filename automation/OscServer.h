#pragma once

#include "automation/OscOptions.h"
#include "automation/RackControls.h"

#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

// The OSC service over UDP: sets and queries of the racks' controls by their addresses
// (ControlTable), answers to the sender, /tarn/error for what is refused or bad, and feedback of every
// changed value to the subscribers. Senders outside the allowed networks are ignored and counted in
// the log; malformed datagrams are dropped.
//
// Threads: the reading thread "OSC server" receives datagrams, keeps only allowed and well-formed ones
// and queues their messages; everything else (applying, answering, feedback, subscriptions) runs on
// the message thread, where the model's user side belongs. Built and destroyed on the message thread.
class OscServer : private juce::Thread,
                  private juce::AsyncUpdater,
                  private juce::MultiTimer
{
public:
    // A subscription lapses after this long unless renewed.
    static constexpr int subscriptionSeconds = 60;

    // The feedback pass runs this often while anyone subscribes, so no address is sent more than 30
    // times a second; the last value always goes out at the next pass.
    static constexpr int feedbackPeriodMs = 34;

    // At most this many received messages wait for the message thread; more are dropped (a flood
    // cannot grow the memory).
    static constexpr size_t queueLimit = 8192;

    // Binds the port (exclusively: a second instance cannot share it) and starts reading. When the port
    // cannot be had, the server stays idle and problem() says why.
    OscServer (RackModel&, OscOptions);
    ~OscServer() override;

    bool isListening() const { return listening; }
    const juce::String& problem() const { return failure; }
    int port() const { return socket.getBoundPort(); }
    const OscOptions& options() const { return served; }

    // Message thread.
    int subscriberCount() const { return (int) subscribers.size(); }

private:
    struct Received
    {
        juce::String sender;
        int port;
        juce::OSCMessage message;
    };

    struct Subscriber
    {
        juce::String address;
        int port;
        juce::Time lapses;
    };

    enum TimerId { feedbackTimer, housekeepingTimer };

    void run() override;
    void handleAsyncUpdate() override;
    void timerCallback (int timerId) override;

    void handle (const Received&);
    void subscribe (const Received&, bool renew);
    void answer (const Received&, const juce::OSCMessage&);
    void sendError (const Received&, const juce::String& address, const juce::String& reason);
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
    std::deque<Received> queue;
    juce::String lastIgnoredSender;

    // Reading thread counts, message thread logs: relaxed, each is a plain counter read whole.
    std::atomic<std::uint64_t> ignoredCount { 0 };
    std::atomic<std::uint64_t> droppedCount { 0 };
    std::uint64_t ignoredLogged = 0, droppedLogged = 0;   // message thread

    // Message thread: subscribers, and for each address of racks 1..8 the last value sent.
    std::vector<Subscriber> subscribers;
    std::vector<ControlTable::Address> feedbackAddresses;
    std::vector<juce::String> feedbackPaths;
    std::vector<juce::var> lastSent;

    JUCE_DECLARE_NON_COPYABLE (OscServer)
};
