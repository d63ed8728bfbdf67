// The rack link end to end: a worker and its connection against the rack emulator on loopback. Each
// test has addresses of its own, so no two tests share a port.

#include "comms/RackLinkWorker.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using testsupport::LogLine;

    constexpr int slot = 2;

    const juce::String identificationHex = "3d0ad7a3703df23f" "0000000000" "5461726e323236305a4152617070" "0000"
                                           "4f7262205461726e204c74";
    const juce::String startHex = "64" + juce::String::repeatedString ("0", 38);
    const juce::String pollHex = "65" + juce::String::repeatedString ("0", 38);

    struct RackLinkTest : testing::Test
    {
        RackModel model;
        testsupport::RackEmulator emulator;
        std::unique_ptr<RackLinkWorker> worker;
        bool emulatorStarted = false;

        void TearDown() override
        {
            worker.reset();

            if (emulatorStarted)
            {
                EXPECT_EQ (emulator.stop(), 0) << emulator.output;
            }
        }

        bool startEmulator (const juce::StringArray& arguments)
        {
            emulatorStarted = emulator.start (arguments);
            if (! emulatorStarted)
                ADD_FAILURE() << emulator.failure;
            return emulatorStarted;
        }

        void assign (int s, const juce::String& address)
        {
            model.user().setAddress (s, address);
            model.user().setDiscoveryIndex (s, 0);
        }

        // A worker for slot without the start delay.
        void connect (const juce::String& address, int s = slot)
        {
            assign (s, address);
            worker = std::make_unique<RackLinkWorker> (model, s, 0);
        }

        std::vector<LogLine> framesIn (const juce::String& rack, int connection) const
        {
            std::vector<LogLine> result;
            for (auto& line : emulator.frames (rack, "in"))
                if (line.connection == connection)
                    result.push_back (line);
            return result;
        }

        bool hasEvent (const juce::String& rack, int connection, const juce::String& event) const
        {
            for (auto& line : emulator.log())
                if (line.rack == rack && line.port == 51001 && line.connection == connection && line.event == event)
                    return true;
            return false;
        }

        bool receivedPayload (const juce::String& rack, const juce::String& hex) const
        {
            for (auto& line : emulator.frames (rack, "in"))
                if (line.payload == hex)
                    return true;
            return false;
        }

        bool established (int s = slot) const { return model.rack (s).values[Param::commsConnected] == 1; }

        // Connected, started, and the start's reports applied (the emulator's channel 7 has filter on).
        bool startedAndReported (int s = slot) const
        {
            return established (s) && model.rack (s).values[Param::filter + 7] == 1;
        }

        int value (int parameter, int s = slot) const { return model.rack (s).values[parameter]; }
    };

    // The emulator's start values for a channel (its own choice; see the emulator).
    int startMicGain (int channel) { return 10 + channel; }
}

TEST_F (RackLinkTest, IdentificationBlockOpensEveryConnectionAndStartFollowsWithinATick)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.21", "--indicator-rate", "0" }));
    connect ("127.0.0.21");

    for (int connection : { 1, 2 })
    {
        SCOPED_TRACE ("connection " + std::to_string (connection));

        if (connection == 2)
            model.user().requestReconnect (slot);

        ASSERT_TRUE (waitUntil ([&] { return framesIn ("127.0.0.21", connection).size() >= 2; }));
        const auto frames = framesIn ("127.0.0.21", connection);

        EXPECT_EQ (frames[0].payload, identificationHex);
        EXPECT_EQ (frames[1].payload, startHex);
        EXPECT_LT (frames[1].time - frames[0].time, 1.0); // the next 60 ms tick, not a 2 s one

        ASSERT_TRUE (waitUntil ([&] { return established() && model.justConnected (slot) == 1; }));
        model.user().takeNewConnection (slot);
    }

    EXPECT_TRUE (hasEvent ("127.0.0.21", 1, "closed"));
    EXPECT_EQ (model.reconnectRequested (slot), 0);

    // The emulator reads the block with its own code: version 1.14, both names, zeros between.
    for (auto& line : emulator.log())
        if (line.event == "identified")
        {
            EXPECT_TRUE ((bool) line.all["first"]);
            EXPECT_NEAR ((double) line.all["version"], 1.14, 1e-9);
            EXPECT_EQ (line.all["application"].toString(), "Tarn2260ZARapp");
            EXPECT_EQ (line.all["company"].toString(), "Orb Tarn Lt");
            EXPECT_TRUE ((bool) line.all["zeroGaps"]);
        }
}

// Flags set before the link is up wait for it; the start's reports do not cancel them, and they go out
// one per tick, channels in order, rack-wide last.
TEST_F (RackLinkTest, PendingChangesGoOutOnePerTickInFlagOrder)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.22", "--indicator-rate", "0" }));

    model.user().selectRack (slot);
    model.user().setValue (Param::headphoneRouting, 0x0400, slot);
    model.user().setValue (Param::unitLock, 1, slot);
    model.user().setValue (Param::mono, 1, slot);
    model.user().setValue (Param::headphoneSourceStep, 14, slot);
    model.user().setValue (Param::lineGain + 5, 33, slot);
    model.user().setValue (Param::inputSelect + 5, 1, slot);
    model.user().setValue (Param::pad + 5, 1, slot);
    model.user().setValue (Param::micGain + 0, 42, slot);
    model.user().setValue (Param::diGain + 0, 30, slot);
    model.user().setValue (Param::phantom + 0, 1, slot);

    connect ("127.0.0.22");
    ASSERT_TRUE (waitUntil ([&] { return framesIn ("127.0.0.22", 1).size() >= 5; }));

    const auto frames = framesIn ("127.0.0.22", 1);
    EXPECT_EQ (frames[1].payload, startHex);
    EXPECT_EQ (frames[2].payload, "63000000" "00000000000100" "2a" "00" "5a" "000000000000");
    EXPECT_EQ (frames[3].payload, "63050000" "00000100010000" "00" "21" "3c" "000000000000");
    EXPECT_EQ (frames[4].payload, "6308" "00" "01" "000000" "01" "0000" "0e" "00" "04" "00000000000000");

    // The rack's answers to the three commands carry the same values back (the DI gain as 30).
    ASSERT_TRUE (waitUntil ([&] {
        return model.changeFlag (slot, 0) == 0 && model.changeFlag (slot, 5) == 0
            && model.changeFlag (slot, rackWideFlag) == 0 && receivedPayload ("127.0.0.22", frames[4].payload)
            && emulator.frames ("127.0.0.22", "out").size() >= 1 + 10 + 3;
    }));
    model.user().requestPoll (slot);
    ASSERT_TRUE (waitUntil ([&] { return emulator.frames ("127.0.0.22", "out").size() >= 1 + 10 + 3 + 10; }));
    EXPECT_EQ (value (Param::micGain + 0), 42);
    EXPECT_EQ (value (Param::diGain + 0), 30);
    EXPECT_EQ (value (Param::lineGain + 5), 33);
    EXPECT_EQ (value (Param::headphoneRouting), 0x0400);
    EXPECT_EQ (value (Param::mono), 1);
}

// A click made just before the once-a-second poll: the poll goes first (it has priority), and its
// report for the clicked channel must not cancel the click.
TEST_F (RackLinkTest, ClickJustBeforeAPollIsStillSent)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.23", "--indicator-rate", "0" }));
    connect ("127.0.0.23");
    ASSERT_TRUE (waitUntil ([&] { return startedAndReported(); }));
    ASSERT_EQ (value (Param::micGain + 6), startMicGain (6));

    model.user().selectRack (slot);
    model.user().setValue (Param::micGain + 6, 44, slot);
    model.user().requestPoll (slot);

    const juce::String clickHex = "63060000" "00000000010000" "2c" "0b" "42" "000000000000";
    ASSERT_TRUE (waitUntil ([&] { return receivedPayload ("127.0.0.23", clickHex); }))
        << "the click was never sent";

    const auto frames = framesIn ("127.0.0.23", 1);
    ASSERT_GE (frames.size(), 4u);
    EXPECT_EQ (frames[2].payload, pollHex);
    EXPECT_EQ (frames[3].payload, clickHex);

    // The rack took the click: a later poll reports it back.
    model.user().requestPoll (slot);
    ASSERT_TRUE (waitUntil ([&] { return emulator.frames ("127.0.0.23", "out").size() >= 1 + 10 + 10 + 1 + 10; }));
    EXPECT_EQ (value (Param::micGain + 6), 44);
    EXPECT_EQ (model.changeFlag (slot, 6), 0);
}

// A rack that answers 100 ms late: a poll's report of a channel, taken before the rack took a change
// of it, arrives after the change left. It must not undo the change, neither in the model nor, through
// the next command of that channel (which carries all ten of its fields), on the rack.
TEST_F (RackLinkTest, AStaleReportDoesNotUndoASentChange)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.39", "--indicator-rate", "0", "--reply-delay", "100" }));
    connect ("127.0.0.39");
    ASSERT_TRUE (waitUntil ([&] { return startedAndReported(); }));
    model.user().selectRack (slot);

    constexpr int gain = Param::micGain + 3, phantom = Param::phantom + 3;

    // Every value the model shows for the gain once the user has set it, as the reports bring them.
    struct GainWatch : RackModel::ChangeListener
    {
        RackModel& model;
        std::atomic<int> userValue { -1 };
        std::atomic<int> undone { -1 };

        explicit GainWatch (RackModel& m) : model (m) {}

        void rackChanged (int rack, What) noexcept override
        {
            const int shown = model.rack (rack).values[gain];
            if (rack == slot && userValue.load() >= 0 && shown != userValue.load())
                undone.store (shown);
        }
    } watch (model);
    model.subscribe (&watch);

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const int userGain = 40 + round;
        const auto reportsBefore = model.stateReportCount (slot, 3);

        // The poll goes first, the change 60 ms later; the poll's answer comes 100 ms after the poll.
        watch.userValue.store (-1);
        model.user().requestPoll (slot);
        model.user().setValue (gain, userGain, slot);
        watch.userValue.store (userGain);

        // Once the poll's report has come, the user switches the channel's phantom power.
        ASSERT_TRUE (waitUntil ([&] { return model.stateReportCount (slot, 3) > reportsBefore; }));
        model.user().setValue (phantom, round % 2 == 0 ? 1 : 0, slot);

        ASSERT_TRUE (waitUntil ([&] {
            return model.changeFlag (slot, 3) == noChange && ! model.isUnconfirmed (slot, 3);
        }));
        EXPECT_EQ (watch.undone.load(), -1) << "a stale report undid the change";
        EXPECT_EQ (value (gain), userGain);
    }

    // The last command of the channel carries the last gain: the rack has it.
    model.unsubscribe (&watch);
    const auto commands = framesIn ("127.0.0.39", 1);
    juce::String lastOfChannel;
    for (auto& line : commands)
        if (line.payload.startsWith ("6303"))
            lastOfChannel = line.payload;
    EXPECT_EQ (lastOfChannel.substring (22, 24).getHexValue32(), 43) << lastOfChannel;
}

// A store load or "Set To Default" marks all eight channels at once; the polls that arrive while they
// go out one per tick must not cancel the ones still waiting.
TEST_F (RackLinkTest, FullEightChannelChangeSurvivesPolls)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.24", "--indicator-rate", "0" }));
    connect ("127.0.0.24");
    ASSERT_TRUE (waitUntil ([&] { return startedAndReported(); }));

    model.user().selectRack (slot);

    for (int c = 0; c < channelCount; ++c)
        model.user().setValue (Param::micGain + c, 40 + c, slot);
    model.user().requestPoll (slot);

    auto channelCommands = [this] {
        int count = 0;
        for (auto& line : framesIn ("127.0.0.24", 1))
            count += line.payload.startsWith ("63") ? 1 : 0;
        return count;
    };

    // A second poll while the channels are on their way.
    ASSERT_TRUE (waitUntil ([&] { return channelCommands() >= 2; }));
    model.user().requestPoll (slot);

    ASSERT_TRUE (waitUntil ([&] { return channelCommands() == 8; })) << "only " << channelCommands() << " sent";

    for (auto& line : framesIn ("127.0.0.24", 1))
        if (line.payload.startsWith ("63"))
        {
            const int channel = line.payload.substring (2, 4).getHexValue32();
            EXPECT_EQ (line.payload.substring (22, 24).getHexValue32(), 40 + channel) << line.payload;
        }

    model.user().requestPoll (slot);
    ASSERT_TRUE (waitUntil ([&] {
        for (int c = 0; c < channelCount; ++c)
            if (model.changeFlag (slot, c) != 0 || value (Param::micGain + c) != 40 + c)
                return false;
        return true;
    }));
}

TEST_F (RackLinkTest, IndicatorReportsLightTheLampsAndUnassigningDisconnects)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.25", "--indicator-rate", "30" }));
    connect ("127.0.0.25");

    auto anyLampLit = [this] {
        for (int c = 0; c < channelCount; ++c)
            if (model.signalLed (slot, c) != 0)
                return true;
        return false;
    };

    ASSERT_TRUE (waitUntil ([&] { return established() && anyLampLit(); }));

    model.user().setDiscoveryIndex (slot, -1);
    ASSERT_TRUE (waitUntil ([&] { return ! established() && ! anyLampLit() && hasEvent ("127.0.0.25", 1, "closed"); }));

    // Assigned again at the same address without a reconnect request: the lost link is repaired the
    // slow way, so the StartCommand comes a failing tick (2 s) after the connection.
    model.user().setDiscoveryIndex (slot, 0);
    ASSERT_TRUE (waitUntil ([&] { return framesIn ("127.0.0.25", 2).size() >= 2 && established(); }));
    const auto frames = framesIn ("127.0.0.25", 2);
    EXPECT_EQ (frames[0].payload, identificationHex);
    EXPECT_EQ (frames[1].payload, startHex);
    EXPECT_GT (frames[1].time - frames[0].time, 1.5);
}

// The rack misbehaves on the first connection; the worker reconnects, and nothing of the broken
// frames (every one of them claims channel 0 with values of 127) ever reaches the model.
TEST_F (RackLinkTest, BrokenLinksAreRepairedWithValuesIntact)
{
    struct Case { const char* address; const char* fault; };
    const Case cases[] = {
        { "127.0.0.26", "--close-after" },
        { "127.0.0.27", "--wrong-magic-after" },
        { "127.0.0.28", "--huge-length-after" },
        { "127.0.0.30", "--reset-after" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        juce::StringArray arguments { "--rack", c.address, c.fault, "2", "--indicator-rate", "0" };
        ASSERT_TRUE (startEmulator (arguments));
        model.reset();
        connect (c.address);

        bool garbageSeen = false;
        auto reconnected = [&] {
            for (int p = Param::micGain; p < Param::channelParameterCount; p += channelCount)
                garbageSeen = garbageSeen || value (p) == 127;
            return framesIn (c.address, 2).size() >= 2 && startedAndReported();
        };

        ASSERT_TRUE (waitUntil (reconnected));
        EXPECT_FALSE (garbageSeen);
        // The emulator may log the first connection's end after the second one's frames.
        EXPECT_TRUE (waitUntil ([&] { return hasEvent (c.address, 1, "closed"); }));
        EXPECT_EQ (framesIn (c.address, 2)[0].payload, identificationHex);
        EXPECT_EQ (value (Param::micGain), startMicGain (0));

        worker.reset();
        EXPECT_EQ (emulator.stop(), 0) << emulator.output;
        emulatorStarted = false;
    }
}

TEST_F (RackLinkTest, RepliesOfOddLengthsAreIgnored)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.33", "--odd-lengths", "--indicator-rate", "0" }));
    connect ("127.0.0.33");

    bool garbageSeen = false;
    auto watch = [&] {
        for (int p = Param::micGain; p < Param::channelParameterCount; p += channelCount)
            garbageSeen = garbageSeen || value (p) == 127;
    };

    ASSERT_TRUE (waitUntil ([&] { watch(); return startedAndReported(); }));
    model.user().requestPoll (slot);
    ASSERT_TRUE (waitUntil ([&] { watch(); return emulator.frames ("127.0.0.33", "out").size() >= 1 + 2 * (10 + 8); }));

    EXPECT_FALSE (garbageSeen);
    EXPECT_TRUE (established());
    EXPECT_TRUE (framesIn ("127.0.0.33", 2).empty());
    EXPECT_EQ (value (Param::micGain), startMicGain (0));
}

TEST_F (RackLinkTest, AddressChangeMovesToTheNewAddressWithinATick)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.31", "--rack", "127.0.0.32", "--indicator-rate", "0" }));
    connect ("127.0.0.31");
    ASSERT_TRUE (waitUntil ([&] { return established(); }));

    const double changedAt = testsupport::wallClockSeconds();
    model.user().setAddress (slot, "127.0.0.32");

    ASSERT_TRUE (waitUntil ([&] { return framesIn ("127.0.0.32", 1).size() >= 2; }));
    const auto frames = framesIn ("127.0.0.32", 1);
    EXPECT_EQ (frames[0].payload, identificationHex);
    EXPECT_LT (frames[0].time - changedAt, 1.0);
    EXPECT_TRUE (hasEvent ("127.0.0.31", 1, "closed"));
}

// An assignment opens one connection, wherever the worker's passes fall between its steps; so does an
// assignment pass, which empties the slot before it fills it again.
TEST_F (RackLinkTest, EachAssignmentOpensOneConnection)
{
    const juce::String racks[] = { "127.0.0.37", "127.0.0.38" };
    ASSERT_TRUE (startEmulator ({ "--rack", racks[0], "--rack", racks[1], "--indicator-rate", "0" }));
    worker = std::make_unique<RackLinkWorker> (model, slot, 0);

    const auto connections = [&] (const juce::String& rack) {
        int count = 0;
        for (int c = 1; hasEvent (rack, c, "accepted"); ++c)
            ++count;
        return count;
    };

    const auto starts = [&] (const juce::String& rack) {
        int count = 0;
        for (auto& line : emulator.frames (rack, "in"))
            count += line.payload == startHex ? 1 : 0;
        return count;
    };

    for (int n = 0; n < 8; ++n)
    {
        SCOPED_TRACE ("assignment " + std::to_string (n + 1));
        const auto& rack = racks[n % 2];
        const int expected = n / 2 + 1;

        if (n >= 4)
            model.user().clearAssignment();

        model.user().assignSlot (0, slot, "Rack", rack, {});
        ASSERT_TRUE (waitUntil ([&] { return starts (rack) >= expected; }));
        EXPECT_EQ (starts (rack), expected);
        EXPECT_EQ (connections (rack), expected);
    }
}

TEST_F (RackLinkTest, ActionGoesToTheSlotItWasAskedFor)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.34", "--indicator-rate", "0" }));
    connect ("127.0.0.34");
    ASSERT_TRUE (waitUntil ([&] { return startedAndReported(); }));

    // The action goes to the slot it was asked for, whatever is selected (nothing, here).
    model.user().requestAction (slot, 2);
    ASSERT_TRUE (waitUntil ([&] { return value (Param::rackMode2) == 1; }));
    EXPECT_TRUE (receivedPayload ("127.0.0.34", "6602" + juce::String::repeatedString ("0", 36)));
    EXPECT_EQ (model.actionRequested (slot), 0);

    // The push after a connection turns into the rack-wide settings.
    model.user().requestRackWidePush (slot);
    ASSERT_TRUE (waitUntil ([&] {
        auto frames = framesIn ("127.0.0.34", 1);
        return frames.back().payload.startsWith ("6308");
    }));
    EXPECT_EQ (model.rackWidePushRequested (slot), 0);
}

// The start delay is a minute here: a destructor that waited for it would take the thread stop's 10 s,
// far beyond the bound even on a busy machine.
TEST_F (RackLinkTest, DestructorDuringTheStartDelayReturnsAtOnce)
{
    assign (0, "127.0.0.35");
    worker = std::make_unique<RackLinkWorker> (model, 0, 60000);

    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
}

TEST_F (RackLinkTest, EightConnectedRacksStopWithinThreeSeconds)
{
    juce::StringArray arguments { "--indicator-rate", "15" };
    for (int s = 0; s < rackSlotCount; ++s)
        arguments.addArray ({ "--rack", "127.0.0." + juce::String (41 + s) });
    ASSERT_TRUE (startEmulator (arguments));

    std::vector<std::unique_ptr<RackLinkWorker>> workers;
    for (int s = 0; s < rackSlotCount; ++s)
    {
        assign (s, "127.0.0." + juce::String (41 + s));
        workers.push_back (std::make_unique<RackLinkWorker> (model, s, 0));
    }

    ASSERT_TRUE (waitUntil ([&] {
        for (int s = 0; s < rackSlotCount; ++s)
            if (! established (s))
                return false;
        return true;
    }, std::chrono::seconds (30)));

    const auto start = std::chrono::steady_clock::now();
    workers.clear();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));

    for (int s = 0; s < rackSlotCount; ++s)
        EXPECT_TRUE (waitUntil ([&] { return hasEvent ("127.0.0." + juce::String (41 + s), 1, "closed"); }));
}

// A storm of edits and polls on a connected rack: the worker never sends two commands less than 60 ms
// apart. The emulator's receive times are checked against a lower bound that load cannot break: the
// k-th command of the storm was sent no sooner than 60 k ms after the storm began.
TEST_F (RackLinkTest, AStormOfChangesLeavesAtMostOneCommandPer60Ms)
{
    ASSERT_TRUE (startEmulator ({ "--rack", "127.0.0.36", "--indicator-rate", "0" }));
    connect ("127.0.0.36");
    ASSERT_TRUE (waitUntil ([&] { return startedAndReported(); }));
    model.user().selectRack (slot);

    const double stormBegan = testsupport::wallClockSeconds();

    for (int i = 0; i < 300; ++i)
    {
        model.user().setValue (Param::micGain + i % channelCount, i % 50, slot);

        if (i % 40 == 0)
            model.user().requestPoll (slot);

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    model.user().setValue (Param::micGain + 3, 49, slot);
    const auto last = RackProtocol::makeSettingsCommand (model, slot, 3);
    const auto lastCommand = juce::String::toHexString (last.data(), (int) last.size(), 0);
    ASSERT_TRUE (waitUntil ([&] { return receivedPayload ("127.0.0.36", lastCommand); }));

    std::vector<double> commandTimes;
    for (auto& line : framesIn ("127.0.0.36", 1))
        if (line.payload.startsWith ("63") || line.payload == pollHex)
            commandTimes.push_back (line.time);

    ASSERT_GE (commandTimes.size(), 2u);

    for (size_t k = 0; k < commandTimes.size(); ++k)
        EXPECT_GE (commandTimes[k] - stormBegan, 0.060 * (double) k - 0.001) << "command " << k;
}
