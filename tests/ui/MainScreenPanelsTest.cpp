/*
 * Tests how MainScreen lays out and drives its panels. Each test builds a RackSession over
 * placesWithoutRacks and pumps the message loop with runLoopUntil until what the session announces
 * shows up. The tests cover panel bounds and stacking order, reported values reaching panel rows
 * and lamps, throttling of session announcements, and the setup panel lying behind the front
 * panels.
 */
#include "ui/MainScreen.h"

#include "support/TestDataFolder.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (MainScreenPanels, ChannelStripThenMasterSectionAtTheirBounds)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& channel = screen.getChannelPanel();
    auto& master = screen.getMasterPanel();

    EXPECT_EQ (channel.getBounds(), juce::Rectangle<int> (0, 30, 1000, 217));
    // The master section starts where the 1000-px channel strip ends and has the same top and
    // height.
    EXPECT_EQ (master.getBounds(), juce::Rectangle<int> (1000, 30, 182, 217));

    // The master panel is added after the channel panel, so it is in front of it.
    EXPECT_LT (screen.getIndexOfChildComponent (&channel), screen.getIndexOfChildComponent (&master));
    EXPECT_TRUE (channel.isVisible());
    EXPECT_TRUE (master.isVisible());
}

// The panels have no timers: what a rack reports is shown because the session announces it.
TEST (MainScreenPanels, AReportOnTheSelectedRackIsShownWhenTheSessionAnnouncesIt)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& model = screen.getModel();
    model.user().selectRack (3);

    model.reports (3).applyReported (Param::sampleRate, 4);
    EXPECT_TRUE (runLoopUntil ([&] { return screen.getMasterPanel().getSampleRateRow().getLevel() == 4; }));

    // Input select reported as 1 for channel 2 shows as level 2 on that channel's input row.
    model.reports (3).applyReported (Param::inputSelect + 2, 1);
    EXPECT_TRUE (runLoopUntil ([&] { return screen.getChannelPanel().getInputRow (2).getLevel() == 2; }));
}

// However fast changes come, from whatever thread, the listeners hear of them at most once per gap,
// and the last change is always announced.
TEST (MainScreenPanels, ChangesAreAnnouncedAtMostOncePerGap)
{
    struct Counter : RackSession::Listener
    {
        // Records when each announcement arrives, so the gaps between them can be measured.
        void rackStateChanged() override { times.push_back (juce::Time::getMillisecondCounterHiRes()); }
        std::vector<double> times;
    };

    RackSession session (placesWithoutRacks());
    Counter counter;
    session.addListener (&counter);
    auto& model = session.model();
    model.user().selectRack (1);

    std::atomic<bool> stop { false };
    std::atomic<double> lastChangeAt { 0.0 };
    // This thread floods mic-gain reports until told to stop. It then records the time and sends
    // one last value, 77, so a later announcement must cover it.
    std::thread reports ([&] {
        for (int value = 0; ! stop.load(); ++value)
            model.reports (1).applyReported (Param::micGain, value % 50);

        lastChangeAt = juce::Time::getMillisecondCounterHiRes();
        model.reports (1).applyReported (Param::micGain, 77);
    });

    // At least five announcements are needed so there are several gaps to check.
    ASSERT_TRUE (runLoopUntil ([&] { return counter.times.size() >= 5; }));
    stop = true;
    reports.join();
    // Only an announcement made after lastChangeAt can cover the final report.
    EXPECT_TRUE (runLoopUntil ([&] { return counter.times.back() >= lastChangeAt.load(); }));

    for (size_t i = 1; i < counter.times.size(); ++i)
        EXPECT_GE (counter.times[i] - counter.times[i - 1], RackSession::minimumAnnouncementGapMs - 1.0) << i;

    session.removeListener (&counter);
}

TEST (MainScreenPanels, TheSetupPanelCoversTheWindowBehindTheFrontPanels)
{
    RackSession session (placesWithoutRacks());
    MainScreen screen (session);
    auto& setup = screen.getSetupPanel();

    EXPECT_EQ (setup.getBounds(), juce::Rectangle<int> (0, 0, 1185, 337));
    EXPECT_TRUE (setup.isVisible());
    // As the first child, the setup panel is drawn behind every other child.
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
    ASSERT_TRUE (runLoopUntil ([&] { return ! channel.fullRefreshPending(); }));

    for (int c = 0; c < channelCount; ++c)
    {
        // With the spare record, only the first bank of knobs is shown. The knobs at 8 + c, the
        // readouts and the input rows stay hidden.
        EXPECT_TRUE (channel.getKnob (c).isVisible()) << "mic knob " << c;
        EXPECT_FALSE (channel.getKnob (8 + c).isVisible());
        EXPECT_FALSE (channel.getReadout (c).isVisible());
        EXPECT_FALSE (channel.getInputRow (c).isVisible());
    }
}
