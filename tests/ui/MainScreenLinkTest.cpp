#include "ui/MainScreen.h"
#include "support/RackEmulator.h"
#include "support/TestDataFolder.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <chrono>

// The main screen's eight workers connect the eight slots after their start delay, and closing the
// main screen with all eight racks connected takes less than three seconds.
TEST (MainScreen, ConnectsEightRacksAndClosesWithinThreeSeconds)
{
    testsupport::RackEmulator emulator;
    juce::StringArray arguments { "--indicator-rate", "15" };
    for (int s = 0; s < rackSlotCount; ++s)
        arguments.addArray ({ "--rack", "127.0.0." + juce::String (51 + s) });
    ASSERT_TRUE (emulator.start (arguments)) << emulator.failure;

    // The session sweeps nothing; its timers do not run while this test waits.
    auto session = std::make_unique<RackSession> (placesWithoutRacks());
    auto screen = std::make_unique<MainScreen> (*session);
    auto& model = session->model();

    for (int s = 0; s < rackSlotCount; ++s)
        model.user().assignSlot (s, s, {}, "127.0.0." + juce::String (51 + s), {});

    ASSERT_TRUE (waitUntil ([&] {
        for (int s = 0; s < rackSlotCount; ++s)
            if (model.rack (s).values[Param::commsConnected] != 1)
                return false;
        return true;
    }, std::chrono::seconds (30)));

    const auto start = std::chrono::steady_clock::now();
    screen.reset();
    session.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));

    // Every connection was closed by the application.
    for (int s = 0; s < rackSlotCount; ++s)
    {
        const auto rack = "127.0.0." + juce::String (51 + s);
        EXPECT_TRUE (waitUntil ([&] {
            for (auto& line : emulator.log())
                if (line.rack == rack && line.event == "closed")
                    return true;
            return false;
        })) << rack;
    }

    EXPECT_EQ (emulator.stop(), 0) << emulator.output;
}
