#include "ui/MainScreen.h"

#include "support/TestDataFolder.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

TEST (MainScreenPanels, ChannelStripThenMasterSectionAtTheirBoundsWithTheirTimersRunning)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& channel = screen.getChannelPanel();
    auto& master = screen.getMasterPanel();

    EXPECT_EQ (channel.getBounds(), juce::Rectangle<int> (0, 30, 1000, 217));
    EXPECT_EQ (master.getBounds(), juce::Rectangle<int> (1000, 30, 182, 217));

    EXPECT_LT (screen.getIndexOfChildComponent (&channel), screen.getIndexOfChildComponent (&master));
    EXPECT_TRUE (channel.isVisible());
    EXPECT_TRUE (master.isVisible());
    EXPECT_TRUE (channel.isTimerRunning (ChannelStripPanel::refreshTimer));
    EXPECT_TRUE (master.isTimerRunning (MasterSectionPanel::refreshTimer));
}

TEST (MainScreenPanels, TheSetupPanelCoversTheWindowBehindTheFrontPanels)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& setup = screen.getSetupPanel();

    EXPECT_EQ (setup.getBounds(), juce::Rectangle<int> (0, 0, 1185, 337));
    EXPECT_TRUE (setup.isVisible());
    EXPECT_EQ (screen.getChildren().getFirst(), &setup);

    // A click on the front panels' area reaches them, not the layer behind.
    EXPECT_FALSE (setup.isParentOf (screen.getComponentAt (500, 100)));
    EXPECT_NE (screen.getComponentAt (500, 100), &setup);
}

TEST (MainScreenPanels, PanelsShowTheSpareRecordAtStart)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& channel = screen.getChannelPanel();

    // Let the panels' own timers run their first refresh.
    ASSERT_TRUE (runLoopUntil ([&] { return ! screen.getModel().panelRefreshRequested(); }));

    for (int c = 0; c < channelCount; ++c)
    {
        EXPECT_TRUE (channel.getKnob (c).isVisible()) << "mic knob " << c;
        EXPECT_FALSE (channel.getKnob (8 + c).isVisible());
        EXPECT_FALSE (channel.getReadout (c).isVisible());
        EXPECT_FALSE (channel.getInputRow (c).isVisible());
    }
}
