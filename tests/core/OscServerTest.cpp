// The OSC service on loopback, in this process: a client socket sends what a controller would, and
// reads what comes back. The model stands in for connected racks (reports are applied through the
// report side, as the rack link applies them).
#include "automation/OscDecoder.h"
#include "automation/OscServer.h"
#include "model/ControlRules.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct OscServerTest : testing::Test
    {
        static constexpr int slot = 2;   // rack button 1
        RackModel model;
        std::unique_ptr<OscServer> server;
        juce::DatagramSocket client;
        juce::OSCSender sender;

        void SetUp() override
        {
            auto edits = model.user();
            edits.selectRack (slot);
            edits.setButtonEntry (0, 0);
            edits.setSlotOfEntry (0, slot);
            model.worker (slot).setConnected (true);

            OscOptions options;
            options.port = 0;   // any free port
            server = std::make_unique<OscServer> (model, options);
            ASSERT_TRUE (server->isListening()) << server->problem();

            ASSERT_TRUE (client.bindToPort (0, "127.0.0.1"));
            sender.connectToSocket (client, "127.0.0.1", server->port());
        }

        void send (const juce::OSCMessage& message) { ASSERT_TRUE (sender.send (message)); }

        // The next message that arrives at the client, while the message loop runs.
        std::optional<juce::OSCMessage> receive()
        {
            if (! runLoopUntil ([this] { return client.waitUntilReady (true, 0) > 0; }))
                return std::nullopt;

            char buffer[2048];
            const int size = client.read (buffer, sizeof (buffer), false);
            auto messages = OscDecoder::decode (buffer, (size_t) juce::jmax (0, size));
            return messages && messages->size() == 1 ? std::optional (messages->front()) : std::nullopt;
        }

        // Messages that arrive until one has the address and value, or the deadline.
        bool receiveUntil (const juce::String& address, const juce::OSCArgument& value)
        {
            while (auto m = receive())
                if (m->getAddressPattern().toString() == address && m->size() == 1 && m->begin()->getType() == value.getType()
                    && (value.isString() ? (*m)[0].getString() == value.getString() : (*m)[0].getInt32() == value.getInt32()))
                    return true;

            return false;
        }

        bool quiet() { runLoopFor (std::chrono::milliseconds (200)); return client.waitUntilReady (true, 0) == 0; }
    };
}

TEST_F (OscServerTest, AQueryIsAnsweredWithTheSameAddress)
{
    model.user().setValue (Param::micGain + 2, 20, slot);
    send (juce::OSCMessage ("/tarn/rack/1/ch/3/gain"));

    const auto reply = receive();
    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (reply->getAddressPattern().toString(), "/tarn/rack/1/ch/3/gain");
    ASSERT_EQ (reply->size(), 1);
    EXPECT_EQ ((*reply)[0].getInt32(), 40);

    send (juce::OSCMessage ("/tarn/rack/1/ch/3/input"));
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/ch/3/input", juce::OSCArgument ("mic")));
}

TEST_F (OscServerTest, ASetIsAppliedAndARefusalAnswersWithAnError)
{
    send (juce::OSCMessage ("/tarn/rack/1/ch/3/gain", 55.4f));
    send (juce::OSCMessage ("/tarn/rack/1/ch/4/input", juce::String ("line")));
    send (juce::OSCMessage ("/tarn/rack/1/ch/4/phantom", 1));

    EXPECT_TRUE (receiveUntil ("/tarn/error", juce::OSCArgument ("/tarn/rack/1/ch/4/phantom: phantom needs the mic input")));
    EXPECT_EQ (model.rack (slot).values[Param::micGain + 2], 35);
    EXPECT_EQ (model.rack (slot).values[Param::inputSelect + 3], ControlRules::line);
    EXPECT_EQ (model.rack (slot).values[Param::phantom + 3], 0);
}

TEST_F (OscServerTest, BadMessagesAreAnsweredAndChangeNothing)
{
    struct Case { juce::OSCMessage message; const char* error; };

    const Case cases[] = {
        { juce::OSCMessage ("/tarn/rack/1/ch/3/volume", 1), "/tarn/rack/1/ch/3/volume: unknown address" },
        { juce::OSCMessage ("/tarn/rack/9/mono", 1), "/tarn/rack/9/mono: rack out of range (1..8)" },
        { juce::OSCMessage ("/tarn/rack/1/ch/0/pad", 1), "/tarn/rack/1/ch/0/pad: channel out of range (1..8)" },
        { juce::OSCMessage ("/tarn/rack/1/ch/1/pad", juce::String ("on")), "/tarn/rack/1/ch/1/pad: wrong type: int 0 or 1" },
        { juce::OSCMessage ("/tarn/rack/1/ch/1/pad", 1, 0), "/tarn/rack/1/ch/1/pad: one value expected" },
        { juce::OSCMessage ("/tarn/rack/2/mono", 1), "/tarn/rack/2/mono: rack 2 is not connected" },
        { juce::OSCMessage ("/tarn/subscribe", juce::String ("x")), "/tarn/subscribe: wrong type: optional int port" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        send (c.message);
        EXPECT_TRUE (receiveUntil ("/tarn/error", juce::OSCArgument (c.error)));
    }

    for (int flagSlot = 0; flagSlot < rackWideFlag; ++flagSlot)
        EXPECT_EQ (model.changeFlag (slot, flagSlot), noChange);
}

TEST_F (OscServerTest, ASubscriberHearsEveryChangeWhateverMadeItAndTheLastValueArrives)
{
    send (juce::OSCMessage ("/tarn/subscribe"));
    ASSERT_TRUE (runLoopUntil ([this] { return server->subscriberCount() == 1; }));

    // A rack's own report.
    model.reports (slot).applyReported (Param::mono, 1);
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/mono", juce::OSCArgument (1)));

    // A burst of edits, as a panel knob turned fast: whatever is skipped, the last one arrives.
    for (int step = 0; step <= 50; ++step)
        ControlRules::setGainDb (model, slot, 0, 20 + step);

    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/ch/1/gain", juce::OSCArgument (70)));

    send (juce::OSCMessage ("/tarn/unsubscribe"));
    ASSERT_TRUE (runLoopUntil ([this] { return server->subscriberCount() == 0; }));
    while (! quiet())
        receive();

    model.reports (slot).applyReported (Param::mono, 0);
    EXPECT_TRUE (quiet());
}

// Feedback is sent when the model announces a change, not found by looking at it now and then: a text
// written without the announcement stays unsent until it comes. A report on a reading thread is
// announced by itself.
TEST_F (OscServerTest, FeedbackFollowsTheModelsAnnouncementsWithoutAPoll)
{
    send (juce::OSCMessage ("/tarn/subscribe"));
    ASSERT_TRUE (runLoopUntil ([this] { return server->subscriberCount() == 1; }));

    model.user().texts (slot).channelLabel[0] = "Kick";
    EXPECT_TRUE (quiet());

    model.user().textsWritten (slot);
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/ch/1/name", juce::OSCArgument ("Kick")));

    std::thread ([this] { model.reports (slot).applyReported (Param::mono, 1); }).join();
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/mono", juce::OSCArgument (1)));
}

TEST_F (OscServerTest, ASecondServerOnTheSamePortRunsWithoutOsc)
{
    OscOptions options;
    options.port = server->port();
    OscServer second (model, options);

    EXPECT_FALSE (second.isListening());
    EXPECT_TRUE (second.problem().contains ("port " + juce::String (server->port()) + " on 127.0.0.1 is taken")) << second.problem();

    // The first one still serves.
    send (juce::OSCMessage ("/tarn/rack/1/connected"));
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/connected", juce::OSCArgument (1)));
}

//==============================================================================
// Hostile senders: crafted datagrams from loopback, where any local program may send.
namespace
{
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool freedMemoryIsKept = true;
   #elif defined (__has_feature)
    constexpr bool freedMemoryIsKept = __has_feature (address_sanitizer) || __has_feature (thread_sanitizer);
   #else
    constexpr bool freedMemoryIsKept = false;
   #endif

    // The process's resident size in bytes (Linux); -1 elsewhere, and where a sanitizer's allocator
    // keeps freed blocks aside, so that the resident size says nothing of what the service holds.
    long long residentBytes()
    {
        if (freedMemoryIsKept)
            return -1;

       #if JUCE_LINUX
        long long pages = 0, resident = 0;

        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%lld %lld", &pages, &resident) != 2)
                resident = -1;

            std::fclose (statm);
            return resident * (long long) sysconf (_SC_PAGESIZE);
        }
       #endif
        return -1;
    }

    // A message of the given address and type tags, with each argument's bytes given (OSC 1.0).
    juce::MemoryBlock rawMessage (const juce::String& address, const juce::String& types, const juce::MemoryBlock& arguments = {})
    {
        juce::MemoryOutputStream out;
        const auto padded = [&out] (const juce::String& text)
        {
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            for (auto n = text.getNumBytesAsUTF8(); n % 4 != 3; ++n)
                out.writeByte (0);
            out.writeByte (0);
        };

        padded (address);
        padded (types);
        out.write (arguments.getData(), arguments.getSize());
        return out.getMemoryBlock();
    }

    // A bundle of the given elements.
    juce::MemoryBlock rawBundle (const std::vector<juce::MemoryBlock>& elements)
    {
        juce::MemoryOutputStream out;
        out.write ("#bundle\0", 8);
        out.writeInt64BigEndian (1);

        for (const auto& element : elements)
        {
            out.writeIntBigEndian ((int) element.getSize());
            out.write (element.getData(), element.getSize());
        }

        return out.getMemoryBlock();
    }

    struct HostileSenderTest : OscServerTest
    {
        void sendRaw (const juce::MemoryBlock& datagram)
        {
            ASSERT_EQ (client.write ("127.0.0.1", server->port(), datagram.getData(), (int) datagram.getSize()), (int) datagram.getSize());
        }

        struct Arrivals
        {
            int datagrams = 0;
            size_t bytes = 0;
        };

        // Every datagram that comes back until the service has been quiet for a while.
        Arrivals drain()
        {
            Arrivals arrivals;
            char buffer[65536];

            for (;;)
            {
                if (client.waitUntilReady (true, 0) <= 0 && quiet())
                    return arrivals;

                const int size = client.read (buffer, sizeof (buffer), false);
                ++arrivals.datagrams;
                arrivals.bytes += (size_t) juce::jmax (0, size);
            }
        }
    };
}

// At most 64 arguments in a message and 64 messages in a datagram: more, and the datagram is dropped
// unanswered; at the caps it is served.
TEST_F (HostileSenderTest, DatagramsOverTheCapsAreDroppedUnanswered)
{
    const auto query = rawMessage ("/tarn/rack/1/mono", ",");
    const auto bundleOf = [&query] (int count) { return rawBundle (std::vector<juce::MemoryBlock> ((size_t) count, query)); };
    const auto trueArguments = [] (int count) { return rawMessage ("/tarn/rack/1/ch/1/pad", "," + juce::String::repeatedString ("T", count)); };

    struct Case { const char* what; juce::MemoryBlock datagram; int answers; };
    const Case cases[] = {
        { "65 arguments", trueArguments (65), 0 },
        { "64 arguments", trueArguments (OscDecoder::mostArguments), 1 },   // "one value expected"
        { "65 messages", bundleOf (65), 0 },
        { "65 messages in nested bundles", rawBundle ({ bundleOf (33), bundleOf (32) }), 0 },
        { "64 messages", bundleOf (OscDecoder::mostMessages), OscDecoder::mostMessages },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sendRaw (c.datagram);
        EXPECT_EQ (drain().datagrams, c.answers);
    }
}

// A forged sender gets back no more than it sent in the same second (and the small allowance): a
// stream of bundles of bad messages brings back fewer bytes than it sent, and the rest is withheld.
TEST_F (HostileSenderTest, AnswersNeverExceedWhatTheAddressSent)
{
    const auto bundle = rawBundle (std::vector<juce::MemoryBlock> (OscDecoder::mostMessages, rawMessage ("/x", ",")));
    constexpr int datagrams = 40;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < datagrams; ++i)
        sendRaw (bundle);

    const auto arrivals = drain();
    const auto seconds = (size_t) ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0) + 2;
    const auto sent = (size_t) datagrams * bundle.getSize();

    EXPECT_GT (arrivals.datagrams, 0);
    EXPECT_LE (arrivals.bytes, sent + seconds * OscReplyBudget::allowanceBytes)
        << arrivals.datagrams << " answers, " << arrivals.bytes << " bytes for " << sent << " bytes sent";
    EXPECT_LT (arrivals.datagrams, datagrams * OscDecoder::mostMessages);
    EXPECT_GT (server->withheldAnswers(), 0u);

    // A lone query is still answered.
    send (juce::OSCMessage ("/tarn/rack/1/connected"));
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/connected", juce::OSCArgument (1)));
}

// Big datagrams while the message thread is busy: the queue stops at its byte limit, drops the rest,
// and the memory stays bounded; afterwards the service answers again.
TEST_F (HostileSenderTest, AFloodWhileTheMessageThreadIsBusyKeepsTheMemoryBounded)
{
    // A 60 kB blob for a control that takes none: each is answered with an error, once applied.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream payload (blob, false);
    payload.writeIntBigEndian (60000);
    payload.writeRepeatedByte (0x5a, 60000);
    payload.flush();
    const auto datagram = rawMessage ("/tarn/rack/1/ch/1/gain", ",b", blob);

    const auto before = residentBytes();
    int sent = 0;

    // No message loop runs meanwhile: nothing leaves the queue.
    ASSERT_TRUE (waitUntil ([&]
    {
        for (int i = 0; i < 16; ++i, ++sent)
            client.write ("127.0.0.1", server->port(), datagram.getData(), (int) datagram.getSize());

        return server->droppedMessages() > 0 && sent >= 1000;
    }, generousDeadline, std::chrono::milliseconds (1)));

    const auto after = residentBytes();

    if (before > 0)
    {
        EXPECT_LT (after - before, 12ll * 1024 * 1024) << sent << " datagrams of 60 kB sent";
    }

    drain();
    send (juce::OSCMessage ("/tarn/rack/1/connected"));
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/connected", juce::OSCArgument (1)));
}

// 16 subscriptions per address and 64 in all; renewing one replaces it.
TEST_F (HostileSenderTest, SubscriptionsAreCappedPerAddressAndInAll)
{
    const auto subscribeFrom = [this] (juce::DatagramSocket& from, int port)
    {
        const juce::OSCMessage message ("/tarn/subscribe", port);
        juce::OSCSender out;
        out.connectToSocket (from, "127.0.0.1", server->port());
        out.send (message);
    };

    for (int port = 9001; port <= 9000 + OscSubscriptions::mostPerAddress + 1; ++port)
        subscribeFrom (client, port);

    EXPECT_TRUE (receiveUntil ("/tarn/error", juce::OSCArgument ("/tarn/subscribe: too many subscriptions from 127.0.0.1 (at most 16)")));
    EXPECT_EQ (server->subscriberCount(), OscSubscriptions::mostPerAddress);

    subscribeFrom (client, 9001);
    EXPECT_TRUE (quiet());
    EXPECT_EQ (server->subscriberCount(), OscSubscriptions::mostPerAddress) << "a renewal replaces its subscription";

    // Three more addresses fill the service; a fifth is refused. That needs datagrams that leave from
    // the loopback address their socket is bound to, which Wine's sockets do not give.
    {
        juce::DatagramSocket from, to;
        ASSERT_TRUE (from.bindToPort (0, "127.0.0.2") && to.bindToPort (0, "127.0.0.1"));
        ASSERT_EQ (from.write ("127.0.0.1", to.getBoundPort(), "?", 1), 1);
        ASSERT_GT (to.waitUntilReady (true, 10000), 0);
        char byte;
        juce::String sender;
        int senderPort = 0;
        to.read (&byte, 1, false, sender, senderPort);

        if (sender != "127.0.0.2")
            GTEST_SKIP() << "datagrams from a socket bound to 127.0.0.2 arrive from " << sender;
    }

    std::vector<std::unique_ptr<juce::DatagramSocket>> others;

    for (int host = 2; host <= 5; ++host)
    {
        others.push_back (std::make_unique<juce::DatagramSocket>());
        ASSERT_TRUE (others.back()->bindToPort (0, "127.0.0." + juce::String (host)));

        for (int port = 9001; port <= 9000 + OscSubscriptions::mostPerAddress; ++port)
            subscribeFrom (*others.back(), port);
    }

    auto& fifth = *others.back();
    ASSERT_TRUE (runLoopUntil ([&] { return fifth.waitUntilReady (true, 0) > 0; }));
    char buffer[512];
    const int size = fifth.read (buffer, sizeof (buffer), false);
    const auto refusal = OscDecoder::decode (buffer, (size_t) juce::jmax (0, size));
    ASSERT_TRUE (refusal && refusal->size() == 1);
    EXPECT_EQ (refusal->front()[0].getString(), "/tarn/subscribe: too many subscriptions (at most 64)");
    EXPECT_EQ (server->subscriberCount(), OscSubscriptions::mostInAll);
}

// Many values changing at once reach a subscriber over several passes, at most feedbackPerPass a pass,
// and every last value arrives.
TEST_F (HostileSenderTest, FeedbackIsBoundedPerPassAndEveryLastValueArrives)
{
    send (juce::OSCMessage ("/tarn/subscribe"));
    ASSERT_TRUE (runLoopUntil ([this] { return server->subscriberCount() == 1; }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    int changes = 0;

    for (int channel = 0; channel < 8; ++channel)
        for (const auto parameter : { Param::pad, Param::phase, Param::filter, Param::front, Param::micGain })
        {
            model.reports (slot).applyReported (parameter + channel, parameter == Param::micGain ? 25 : 1);
            ++changes;
        }

    // What has arrived once the first pass has sent, read with the message loop standing still.
    ASSERT_TRUE (runLoopUntil ([this] { return client.waitUntilReady (true, 0) > 0; }));
    const auto passes = (int) ((juce::Time::getMillisecondCounterHiRes() - start) / OscServer::feedbackPeriodMs) + 1;
    int first = 0;
    char buffer[2048];

    for (; client.waitUntilReady (true, 0) > 0; ++first)
        client.read (buffer, sizeof (buffer), false);

    EXPECT_LE (first, passes * OscServer::feedbackPerPass) << "in " << passes << " pass(es)";
    EXPECT_EQ (first + drain().datagrams, changes);
}

// A reply to a port where nobody listens (on Windows that reports a reset on the socket) leaves the
// service reading.
TEST_F (HostileSenderTest, AReplyToAClosedPortLeavesTheServiceReading)
{
    {
        juce::DatagramSocket gone;
        ASSERT_TRUE (gone.bindToPort (0, "127.0.0.1"));
        juce::OSCSender out;
        out.connectToSocket (gone, "127.0.0.1", server->port());

        for (int i = 0; i < 3; ++i)
            out.send (juce::OSCMessage ("/tarn/rack/1/connected"));
    }

    EXPECT_TRUE (quiet());
    EXPECT_TRUE (server->isListening());
    send (juce::OSCMessage ("/tarn/rack/1/connected"));
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/connected", juce::OSCArgument (1)));
}

TEST_F (OscServerTest, ALockedChannelRefusesPhantomAndTheLockReadsBack)
{
    model.user().texts (slot).macAddress = "02:5a:00:00:00:31";
    send (juce::OSCMessage ("/tarn/rack/1/ch/2/phantomlock", 1));
    send (juce::OSCMessage ("/tarn/rack/1/ch/2/phantom", 1));

    EXPECT_TRUE (receiveUntil ("/tarn/error", juce::OSCArgument ("/tarn/rack/1/ch/2/phantom: phantom is locked off on this channel (no phantom)")));
    EXPECT_EQ (model.rack (slot).values[Param::phantom + 1], 0);
    EXPECT_EQ (model.changeFlag (slot, 1), noChange);

    send (juce::OSCMessage ("/tarn/rack/1/ch/2/phantomlock"));
    EXPECT_TRUE (receiveUntil ("/tarn/rack/1/ch/2/phantomlock", juce::OSCArgument (1)));
}
