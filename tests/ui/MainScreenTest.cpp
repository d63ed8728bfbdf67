#include "ui/MainScreen.h"

#include "support/TestDataFolder.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <memory>

TEST (MainScreen, BuildsWithTheResetModelAndTheWindowSize)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& model = screen.getModel();

    EXPECT_EQ (screen.getWidth(), 1185);
    EXPECT_EQ (screen.getHeight(), 338);
    EXPECT_EQ (model.selectedRack(), noRack);
    EXPECT_EQ (model.rackCount(), 0);
    for (int s = 0; s < rackSlotCount; ++s)
        EXPECT_EQ (model.discoveryIndex (s), -1);
}

TEST (MainScreen, PaintsTheFrontPanelBackgroundBelowTheTopStrip)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);

    // The background starts at y = 30; above it the main screen paints nothing of its own.
    EXPECT_EQ (snapshot.getPixelAt (600, 10).getAlpha(), 0);
    EXPECT_EQ (snapshot.getPixelAt (600, 29).getAlpha(), 0);

    for (const auto& point : { juce::Point<int> (0, 30), { 600, 120 }, { 1183, 246 } })
    {
        const auto pixel = snapshot.getPixelAt (point.x, point.y);
        EXPECT_EQ (pixel.getAlpha(), 255) << point.toString();
        EXPECT_LT (pixel.getBrightness(), 0.5f) << point.toString(); // a dark rack front
    }

    // Nothing is drawn right of the 1184-pixel picture or below it.
    EXPECT_EQ (snapshot.getPixelAt (1184, 100).getAlpha(), 0);
    EXPECT_EQ (snapshot.getPixelAt (600, 247).getAlpha(), 0);
}

// The session outlives its screen: once the screen is gone, an announcement that was pending when it
// went reaches the session's other listeners and nothing of the screen (a screen still listening would
// be called after its end, on panels already destroyed).
TEST (MainScreen, GoesBeforeItsSessionAndHearsNoMore)
{
    struct Counter : RackSession::Listener
    {
        void rackStateChanged() override { ++changes; }
        int changes = 0;
    };

    RackSession session (placesWithoutRacks());
    Counter counter;
    auto screen = std::make_unique<MainScreen> (session);
    session.addListener (&counter);

    session.edits().selectRack (2);
    screen.reset();
    EXPECT_TRUE (runLoopUntil ([&] { return counter.changes > 0; }));

    session.removeListener (&counter);
}
