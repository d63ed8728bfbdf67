// A rack that goes silent without closing its connection (power cut, cable pulled further along), in
// network namespaces of the test's own: the link is seen down, and comes back when the rack returns.
// Skipped where namespaces cannot be made.

#include "comms/RackLinkWorker.h"
#include "support/NamespacePair.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <gtest/gtest.h>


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

    // Polls keep data in flight, as the session's once-a-second poll does.
    auto linkUp = [&] { return model.rack (0).values[Param::commsConnected] == 1; };
    auto polling = [&] (auto condition) {
        return waitUntil ([&] {
            model.user().requestPoll (0);
            return condition();
        }, generousDeadline, std::chrono::milliseconds (200));
    };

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
