// A rack that goes silent without closing its connection (power cut, cable pulled further along), in
// network namespaces of the test's own: the link is seen down, and comes back when the rack returns;
// the changes sent meanwhile reach it then. Skipped where namespaces cannot be made.

#include "comms/RackLinkWorker.h"
#include "support/NamespacePair.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    bool linkIsUp (const RackModel& model) { return model.rack (0).values[Param::commsConnected] == 1; }

    // Waits for the condition while polls keep data in flight, as the session's once-a-second poll does.
    bool pollingUntil (RackModel& model, const std::function<bool()>& condition)
    {
        return waitUntil ([&] {
            model.user().requestPoll (0);
            return condition();
        }, generousDeadline, std::chrono::milliseconds (200));
    }
}

TEST (VanishedRack, IsSeenDownAndReconnectedWhenItReturns)
{
    testsupport::NamespacePair network;
    if (! network.available())
        GTEST_SKIP() << network.failure;

    testsupport::RackEmulator emulator;
    ASSERT_TRUE (emulator.start ({ "--rack", testsupport::NamespacePair::rackAddress, "--indicator-rate", "0" },
                                 20000, network.onRackSide())) << emulator.failure;

    RackModel model;
    model.user().setAddress (0, testsupport::NamespacePair::rackAddress);
    model.user().setDiscoveryIndex (0, 0);

    // The worker's thread, and the connection's, start on the application's side.
    auto worker = network.makeOnApplicationSide ([&] { return std::make_unique<RackLinkWorker> (model, 0, 0); });
    ASSERT_NE (worker, nullptr);

    auto linkUp = [&] { return linkIsUp (model); };
    auto polling = [&] (auto condition) { return pollingUntil (model, condition); };

    ASSERT_TRUE (polling (linkUp));
    ASSERT_TRUE (network.silenceRack (true));
    EXPECT_TRUE (polling ([&] { return ! linkUp() && model.linkState (0) != LinkState::connected; }));

    ASSERT_TRUE (network.silenceRack (false));
    EXPECT_TRUE (polling ([&] { return linkUp() && model.linkState (0) == LinkState::connected; }));

    auto connections = [&] {
        int newest = 0;
        for (auto& line : emulator.frames (testsupport::NamespacePair::rackAddress, "in"))
            newest = std::max (newest, line.connection);
        return newest;
    };
    EXPECT_GE (connections(), 2);

    worker.reset();
    EXPECT_EQ (emulator.stop(), 0) << emulator.output;
}

// A burst of edits while the rack is cut off: the first ones leave on the link before it is seen down
// and are lost with it, the later ones wait. When the rack returns it ends with the last value of every
// edited field; the fields nobody touched keep the rack's own values.
TEST (VanishedRack, ChangesMadeWhileItIsCutOffReachItWhenItReturns)
{
    testsupport::NamespacePair network;
    if (! network.available())
        GTEST_SKIP() << network.failure;

    const juce::String rack = testsupport::NamespacePair::rackAddress;
    testsupport::RackEmulator emulator;
    ASSERT_TRUE (emulator.start ({ "--rack", rack, "--indicator-rate", "0" }, 20000, network.onRackSide())) << emulator.failure;

    RackModel model;
    model.user().setAddress (0, rack);
    model.user().setDiscoveryIndex (0, 0);
    model.user().selectRack (0);

    auto worker = network.makeOnApplicationSide ([&] { return std::make_unique<RackLinkWorker> (model, 0, 0); });
    ASSERT_NE (worker, nullptr);

    auto linkUp = [&] { return linkIsUp (model); };
    auto polling = [&] (auto condition) { return pollingUntil (model, condition); };

    // The emulator starts channel c with a mic gain of 10 + c.
    ASSERT_TRUE (polling ([&] { return linkUp() && model.rack (0).values[Param::micGain + 7] == 17; }));
    ASSERT_TRUE (network.cutOffRack (true));

    // Gains of channels 0..5, again and again, until the link is seen down, and a few rounds after.
    int lastGain[channelCount] {};
    int roundsDown = 0;

    for (int round = 0; roundsDown < 3 && round < 400; ++round)
    {
        for (int c = 0; c < 6; ++c)
        {
            lastGain[c] = 20 + (round + c) % 30;   // within the mic gain range 0..50
            model.user().setValue (Param::micGain + c, lastGain[c], 0);
        }

        model.user().requestPoll (0);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        roundsDown += linkUp() ? 0 : 1;
    }

    ASSERT_EQ (roundsDown, 3) << "the link was never seen down";
    ASSERT_TRUE (network.cutOffRack (false));

    // What the rack holds: the last SettingsCommand of each channel it took.
    auto rackGain = [&] (int channel) {
        const auto prefix = "630" + juce::String (channel);
        int gain = 10 + channel;
        for (auto& line : emulator.frames (rack, "in"))
            if (line.payload.startsWith (prefix))
                gain = line.payload.substring (22, 24).getHexValue32();
        return gain;
    };

    EXPECT_TRUE (polling ([&] {
        for (int c = 0; c < 6; ++c)
            if (rackGain (c) != lastGain[c] || model.rack (0).values[Param::micGain + c] != lastGain[c])
                return false;
        return linkUp();
    })) << "channel 0: rack " << rackGain (0) << ", model " << model.rack (0).values[Param::micGain + 0]
        << ", last set " << lastGain[0];

    // The rack's answers have confirmed every change; untouched fields show the rack's own values.
    EXPECT_TRUE (polling ([&] {
        for (int c = 0; c < 6; ++c)
            if (model.isUnconfirmed (0, c))
                return false;
        return true;
    }));
    EXPECT_EQ (model.rack (0).values[Param::micGain + 7], 17);

    worker.reset();
    EXPECT_EQ (emulator.stop(), 0) << emulator.output;
}
