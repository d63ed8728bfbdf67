/*
 * Tests MasterSectionPanel inside PanelFixture at a width of 182. A click on a button either
 * writes its parameter and raises the rack-wide flag, or writes an action request. The headphone
 * button and the routing-matrix clicks step a two-bit-per-lamp routing value. The tests call tick
 * before checking lamps, toggle states and repaint counts.
 */
#include "support/PanelFixture.h"
#include "support/UiEvents.h"
#include "support/Waits.h"
#include "ui/MasterSectionPanel.h"

#include <gtest/gtest.h>

namespace
{
    // These indices match the order of getButton, as the tag check in the first test confirms.
    enum { powerButton, actionOneButton, redActionButton, yellowActionButton, monoButton, headphoneButton };

    struct MasterSectionPanelTest : PanelFixture<MasterSectionPanel, 182>
    {
        void clickMatrix (juce::Point<int> position)
        {
            // The mouse-down is sent to the panel with the position given in the matrix's own
            // coordinates.
            panel.mouseDown (UiEvents::mouseAt (panel.getRoutingMatrix(), position));
        }

        void clickLock() { panel.mouseDown (UiEvents::mouseAt (panel.getLockLamp(), { 8, 8 })); }
    };
}

TEST_F (MasterSectionPanelTest, ButtonsSitAtTheirPlacesWithTheirTooltips)
{
    // The red and yellow action buttons share one place, and the adat setting decides which is
    // visible.
    const struct { int parameter; juce::Rectangle<int> bounds; const char* tooltip; } cases[] = {
        { Param::power, { 35, 8, 33, 33 }, "Power" },
        { Param::rackMode1, { 23, 84, 33, 33 }, "Lock unit controls" },
        { Param::rackMode2, { 54, 84, 33, 33 }, "Rack action" },
        { Param::rackMode3, { 54, 84, 33, 33 }, "" },
        { Param::mono, { 1, 118, 33, 33 }, "Mono" },
        { Param::headphoneSourceStep, { 65, 162, 46, 46 }, "Headphones Source" },
    };

    for (int i = 0; i < MasterSectionPanel::buttonCount; ++i)
    {
        auto& b = panel.getButton (i);
        EXPECT_EQ (b.tag, i);
        EXPECT_EQ (b.parameterIndex, cases[i].parameter);
        EXPECT_EQ (b.getBounds(), cases[i].bounds) << i;
        EXPECT_EQ (b.getTooltip(), cases[i].tooltip) << i;
        EXPECT_EQ (b.getName(), " ");
        EXPECT_FALSE (b.getTriggeredOnMouseDown());
    }

    EXPECT_EQ (panel.getSampleRateRow().getBounds(), juce::Rectangle<int> (2, 40, 100, 17));
    EXPECT_EQ (panel.getLockLamp().getBounds(), juce::Rectangle<int> (70, 62, 25, 17));
    EXPECT_EQ (panel.getRoutingMatrix().getBounds(), juce::Rectangle<int> (30, 118, 48, 35));
}

TEST_F (MasterSectionPanelTest, WithoutARackOnlyTheLockLampActs)
{
    // With no rack selected, neither button clicks nor matrix clicks write anything.
    model.user().selectRack (noRack);
    tick();

    for (int i = 0; i < MasterSectionPanel::buttonCount; ++i)
        UiEvents::click (panel.getButton (i));

    for (const auto& point : { juce::Point<int> (5, 5), { 5, 20 }, { 40, 5 } })
        clickMatrix (point);

    EXPECT_FALSE (anyValueOrFlagSet());
    EXPECT_EQ (model.actionRequested (0), 0);

    // The lock lamp toggles the spare record, which is shown but sent to no rack.
    clickLock();
    // The lock value lands on the noRack record and is flagged like a rack-wide setting.
    EXPECT_EQ (value (Param::unitLock, noRack), 1);
    EXPECT_TRUE (flagged (rackWideFlag, noRack));
    tick();
    EXPECT_EQ (panel.getLockLamp().getLevel(), 1);

    clickLock();
    EXPECT_EQ (value (Param::unitLock, noRack), 0);
}

TEST_F (MasterSectionPanelTest, HeadphoneSourceStepsThroughTheRoutingTable)
{
    // Each press advances the step by one, and the 15th press wraps to 0. Each step selects a
    // routing value, for example 192 = 3 << 6 (lamp 3 yellow), 256 for lamp 4 and 1024 for lamp 5.
    const struct { int presses; int step; int routing; } cases[] = {
        { 1, 1, 1 }, { 3, 3, 3 }, { 4, 4, 4 }, { 5, 5, 8 }, { 7, 7, 16 }, { 10, 10, 64 },
        { 12, 12, 192 },    // lamp 3 yellow
        { 13, 13, 256 }, { 14, 14, 1024 },
        { 15, 0, 0 },       // back to all off
    };

    for (const auto& k : cases)
    {
        // Resetting step and routing each case makes the press count alone decide the result.
        setValue (Param::headphoneSourceStep, 0);
        setValue (Param::headphoneRouting, 0);
        clearFlags();

        for (int i = 0; i < k.presses; ++i)
            UiEvents::click (panel.getButton (headphoneButton));

        EXPECT_EQ (value (Param::headphoneSourceStep), k.step) << k.presses;
        EXPECT_EQ (value (Param::headphoneRouting), k.routing) << k.presses;
        EXPECT_TRUE (flagged (rackWideFlag));

        tick();
        EXPECT_EQ (panel.getRoutingMatrix().getLevel(), k.routing);
        // The headphone button is lit for any non-zero step.
        EXPECT_EQ (panel.getButton (headphoneButton).getToggleState(), k.step != 0);
    }

    // A step that is out of range routes nothing rather than reading past the table.
    setValue (Param::headphoneSourceStep, -7);
    setValue (Param::headphoneRouting, 5);
    UiEvents::click (panel.getButton (headphoneButton));
    EXPECT_EQ (value (Param::headphoneRouting), 0);
}

TEST_F (MasterSectionPanelTest, MatrixClicksStepTheLampUnderTheMouse)
{
    // Each click advances the lamp under the mouse through states 0, 1, 2, 3, 0. Per the cases, x
    // up to 17 is the left column, 18 to 35 the middle, and 36 and up the right. Rows are y up to
    // 16 for the top, 17 to 33 for the bottom, and y 34 is ignored.
    const struct { int start; juce::Point<int> at; int clicks; int routing; } cases[] = {
        { 0, { 5, 5 }, 1, 1 },        // lamp 0: red
        { 0, { 5, 5 }, 2, 2 },        // green
        { 0, { 17, 16 }, 3, 3 },      // yellow
        { 0, { 5, 5 }, 4, 0 },        // off again
        { 0, { 5, 17 }, 1, 4 },       // lamp 1 (bottom row)
        { 0, { 18, 5 }, 1, 16 },      // lamp 2
        { 0, { 35, 33 }, 3, 192 },    // lamp 3
        { 0, { 36, 0 }, 1, 256 },     // lamp 4 (right column, top): yellow
        { 0, { 47, 5 }, 2, 0 },       // and off
        { 0, { 40, 20 }, 1, 1024 },   // lamp 5 (right column, bottom)
        { 0, { 40, 34 }, 1, 0 },      // the bottom pixel row does nothing
        { 0, { 5, 34 }, 1, 0 },
        { 0x0506, { 5, 17 }, 1, 0x050a },        // the other lamps keep their states
        { 0x30003, { 5, 5 }, 1, 0 },             // bits above 15 are dropped
    };

    for (const auto& k : cases)
    {
        setValue (Param::headphoneRouting, k.start);
        clearFlags();

        for (int i = 0; i < k.clicks; ++i)
            clickMatrix (k.at);

        EXPECT_EQ (value (Param::headphoneRouting), k.routing) << k.at.toString() << " x" << k.clicks;
        // Only clicks that landed on a lamp raise the rack-wide flag.
        EXPECT_EQ (flagged (rackWideFlag), k.at.y < 34) << k.at.toString();
    }
}

TEST_F (MasterSectionPanelTest, AdatSwapsTheRedActionButtonForTheYellowOne)
{
    // Returning to 0 checks that the swap also works back.
    const struct { int adat; bool redVisible; bool yellowVisible; } cases[] = {
        { 0, true, false }, { 1, false, true }, { 0, true, false }
    };

    for (const auto& k : cases)
    {
        setValue (Param::adat, k.adat);
        tick();
        EXPECT_EQ (panel.getButton (redActionButton).isVisible(), k.redVisible) << k.adat;
        EXPECT_EQ (panel.getButton (yellowActionButton).isVisible(), k.yellowVisible) << k.adat;
    }
}

TEST_F (MasterSectionPanelTest, ButtonsWriteTheirParameterOrTheActionRequest)
{
    const struct { int button; int action; int parameter; } cases[] = {
        { actionOneButton, 1, -1 },
        { redActionButton, 2, -1 },
        { yellowActionButton, 2, -1 },
        { powerButton, 0, Param::power },
        { monoButton, 0, Param::mono },
    };

    for (const auto& k : cases)
    {
        // Only the visible one of the two action buttons at the shared place can be clicked.
        setValue (Param::adat, k.button == yellowActionButton ? 1 : 0);
        tick();
        // The request is reset to 0, so each click's own request is what is read.
        model.user().requestAction (0, 0);
        clearFlags();
        UiEvents::click (panel.getButton (k.button));
        EXPECT_EQ (model.actionRequested (0), k.action) << k.button;

        if (k.parameter >= 0)
        {
            EXPECT_EQ (value (k.parameter), 1);
            EXPECT_TRUE (flagged (rackWideFlag));
            tick();
            EXPECT_TRUE (panel.getButton (k.button).getToggleState()) << "lit from the model";

            UiEvents::click (panel.getButton (k.button));
            // A second click writes 0, so these buttons toggle their parameter.
            EXPECT_EQ (value (k.parameter), 0);
        }
        else
        {
            EXPECT_FALSE (flagged (rackWideFlag)) << "an action is a request, not a setting";
        }
    }

    // The action buttons light from the rack modes.
    setValue (Param::rackMode1, 1);
    setValue (Param::rackMode3, 1);
    tick();
    // rackMode1 lights the first action button and rackMode3 lights the yellow one. rackMode2 is
    // still 0, so the red one stays dark.
    EXPECT_TRUE (panel.getButton (actionOneButton).getToggleState());
    EXPECT_FALSE (panel.getButton (redActionButton).getToggleState());
    EXPECT_TRUE (panel.getButton (yellowActionButton).getToggleState());
}

TEST_F (MasterSectionPanelTest, LampsShowTheRackWideValues)
{
    const struct { int sampleRate; } rates[] = { { 0 }, { 3 }, { 6 } };

    for (const auto& k : rates)
    {
        setValue (Param::sampleRate, k.sampleRate);
        tick();
        EXPECT_EQ (panel.getSampleRateRow().getLevel(), k.sampleRate);
    }

    setValue (Param::headphoneRouting, 0x1ffff);    // above 16 bits counts as 0
    tick();
    EXPECT_EQ (panel.getRoutingMatrix().getLevel(), 0);

    setValue (Param::unitLock, 1);
    tick();
    EXPECT_EQ (panel.getLockLamp().getLevel(), 1);
}

TEST_F (MasterSectionPanelTest, AnIdleTickRepaintsNothing)
{
    auto& repaints = countRepaints();
    setValue (Param::sampleRate, 2);
    setValue (Param::adat, 1);
    setValue (Param::headphoneRouting, 0x146);
    setValue (Param::mono, 1);
    tick();
    // The first tick picks up all four changes. Resetting the counter after it leaves only later
    // repaints to count.
    repaints.reset();

    tick();
    tick();
    // With the model unchanged, two further ticks repaint nothing.
    EXPECT_EQ (repaints.count(), 0);

    setValue (Param::commsConnected, 1);
    tick();
    // A single changed value leads to exactly one repaint.
    EXPECT_EQ (repaints.count(), 1);
}
