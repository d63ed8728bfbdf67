// The OSC service on loopback, in this process: a client socket sends what a controller would, and
// reads what comes back. The model stands in for connected racks (reports are applied through the
// report side, as the rack link applies them).
#include "automation/OscDecoder.h"
#include "automation/OscServer.h"
#include "model/ControlRules.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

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
