#include "app/MainScreen.h"

#include <gtest/gtest.h>

TEST (MainScreenPanels, ChannelStripThenMasterSectionAtTheirBoundsWithTheirTimersRunning)
{
    MainScreen screen;
    auto& channel = screen.getChannelPanel();
    auto& master = screen.getMasterPanel();

    EXPECT_EQ (channel.getBounds(), juce::Rectangle<int> (0, 30, 1000, 217));
    EXPECT_EQ (master.getBounds(), juce::Rectangle<int> (1000, 30, 182, 217));

    EXPECT_LT (screen.getIndexOfChildComponent (&channel), screen.getIndexOfChildComponent (&master));
    EXPECT_TRUE (channel.isVisible());
    EXPECT_TRUE (master.isVisible());
    EXPECT_TRUE (channel.isTimerRunning (MicScreen::refreshTimer));
    EXPECT_TRUE (master.isTimerRunning (MasterScreen::refreshTimer));
}

TEST (MainScreenPanels, PanelsShowTheSpareRecordAtStart)
{
    MainScreen screen;
    auto& channel = screen.getChannelPanel();

    // Let the panels' own timers run their first refresh.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (screen.getModel().channelPanelRefresh != 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_EQ (screen.getModel().channelPanelRefresh, 0);

    for (int c = 0; c < channelCount; ++c)
    {
        EXPECT_TRUE (channel.getKnob (c).isVisible()) << "mic knob " << c;
        EXPECT_FALSE (channel.getKnob (8 + c).isVisible());
        EXPECT_FALSE (channel.getReadout (c).isVisible());
        EXPECT_FALSE (channel.getInputRow (c).isVisible());
    }
}
