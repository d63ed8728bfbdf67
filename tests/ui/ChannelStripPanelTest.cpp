/*
 * Drives the channel strip panel on its own through PanelFixture: values and reports are written
 * into the model, the panel's refresh is called tick by tick, and clicks, drags and keys go
 * straight to its controls. Each channel has six buttons, three stacked gain knobs of which only
 * the one for the chosen input shows, a readout, an input row of three lamps, a signal lamp and a
 * connector picture. Gain readouts lag one tick behind their knob. Edits write the rack's value
 * and set the channel's change flag; clearFlags sends what is pending, so later flag checks see
 * only the step under test.
 */
#include "support/PanelFixture.h"
#include "support/RecordingPresenter.h"
#include "support/UiEvents.h"
#include "support/Waits.h"
#include "ui/ChannelStripPanel.h"

#include <gtest/gtest.h>

namespace
{
    // Button j of a channel: phantom, pad, low Z, input select, front, filter.
    enum { phantomButton, padButton, lowZButton, inputButton, frontButton, filterButton };

    // The 1000 px width fits the channel strips, which the expected bounds place 116 px apart.
    struct ChannelStripPanelTest : PanelFixture<ChannelStripPanel, 1000>
    {
        // Buttons are numbered channel by channel, so the index is buttonsPerChannel times the
        // channel plus the enum position j.
        ButtonLit& button (int channel, int j) { return panel.getButton (ChannelStripPanel::buttonsPerChannel * channel + j); }
        // Knobs are numbered kind by kind (0 mic, 1 line, 2 DI, going by their names), each kind
        // covering all channels.
        Knob& knob (int kind, int channel) { return panel.getKnob (kind * channelCount + channel); }

        // The event's position is relative to the row, but it goes to the panel's mouseDown, as
        // the framework hands an event to a component's mouse listener.
        void clickInputRow (int channel, int x)
        {
            auto& row = panel.getInputRow (channel);
            panel.mouseDown (UiEvents::mouseAt (row, { x, 7 }));
        }

        // Holds the input-select button until the long press has acted (or a deadline passes).
        bool longPress (int channel)
        {
            // The press alone starts the hold; the message loop has to run so that the panel's
            // timer can act on it.
            auto& b = button (channel, inputButton);
            UiEvents::press (b);
            // holdConsumed turns non-zero once the hold has acted; the wait gives up after the
            // default deadline of 20 seconds.
            const auto acted = runLoopUntil ([this, channel] { return panel.holdConsumed (channel); });
            UiEvents::release (b);
            return acted;
        }

        // Returns the only visible gain knob's kind, -1 if none is visible, and -2 if more than
        // one is: with mic and line both shown, visible goes 0, then -2.
        int visibleKind (int channel)
        {
            int visible = -1;

            for (int kind = 0; kind < 3; ++kind)
                if (knob (kind, channel).isVisible())
                    visible = visible == -1 ? kind : -2;

            return visible;
        }
    };
}

TEST_F (ChannelStripPanelTest, BuildsEveryControlAtItsPlace)
{
    // Channel 3 starts at x = 348; names count channels from 1, hence "Ch4".
    const int c = 3, x = 116 * c;

    // The three gain knobs share one place, since only the one for the chosen input is shown.
    const struct { juce::Component* component; juce::Rectangle<int> bounds; } cases[] = {
        { &knob (0, c), { x + 107, 14, 76, 76 } },
        { &knob (1, c), { x + 107, 14, 76, 76 } },
        { &knob (2, c), { x + 107, 14, 76, 76 } },
        { &panel.getReadout (c), { x + 75, 96, 76, 76 } },
        { &button (c, phantomButton), { x + 69, 6, 33, 33 } },
        { &button (c, padButton), { x + 69, 33, 33, 33 } },
        { &button (c, lowZButton), { x + 69, 60, 33, 33 } },
        { &button (c, inputButton), { x + 146, 118, 33, 33 } },
        { &button (c, frontButton), { x + 146, 145, 33, 33 } },
        { &button (c, filterButton), { x + 146, 172, 33, 33 } },
        { &panel.getSignalLamp (c), { x + 171, 6, 15, 15 } },
        { &panel.getInputRow (c), { x + 138, 102, 55, 15 } },
        { &panel.getConnector (c), { x + 82, 132, 60, 86 } },
    };

    for (const auto& expected : cases)
        EXPECT_EQ (expected.component->getBounds(), expected.bounds) << expected.component->getName();

    // The intervals are one step of each gain's range: 50 mic steps, 40 line steps and 30 DI
    // steps, the stored maxima seen in the gain test.
    const struct { int kind; const char* name; double interval; } knobs[] = {
        { 0, "Mic Gain Ch4", 0.02 }, { 1, "Line Gain Ch4", 0.025 }, { 2, "Di Gain Ch4", 1.0 / 30.0 }
    };

    for (const auto& k : knobs)
    {
        auto& kn = knob (k.kind, c);
        EXPECT_EQ (kn.getName(), k.name);
        EXPECT_EQ (kn.getTooltip(), k.name);
        EXPECT_DOUBLE_EQ (kn.getInterval(), k.interval);
        EXPECT_EQ (kn.getMouseDragSensitivity(), 350);
        EXPECT_EQ (kn.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (kn.getTextBoxPosition(), juce::Slider::NoTextBox);
    }

    const char* buttonNames[] = { "48v Phantom Ch4", "Pad Ch4", "Low Z Ch4", "Phase Ch4 ", "Front Ch4", "Filter Ch4" };

    for (int j = 0; j < ChannelStripPanel::buttonsPerChannel; ++j)
    {
        EXPECT_EQ (button (c, j).getName(), buttonNames[j]);
        // Tags count six per channel, so channel 3's buttons carry tags 18 to 23.
        EXPECT_EQ (button (c, j).tag, 6 * c + j);
        // Only the input-select button waits for the release, so that a long press can be told apart.
        EXPECT_EQ (button (c, j).getTriggeredOnMouseDown(), j != inputButton) << j;
    }
}

TEST_F (ChannelStripPanelTest, WithoutARackNothingIsEditedAndKnobsSnapBack)
{
    // With no rack selected, every click, row click and knob move below must leave every rack's
    // values and change flags at zero.
    model.user().selectRack (noRack);
    tick();

    for (int i = 0; i < channelCount * ChannelStripPanel::buttonsPerChannel; ++i)
        UiEvents::click (panel.getButton (i));

    for (int c = 0; c < channelCount; ++c)
    {
        // These x positions fall in the row's three 18 px columns: mic, line and DI.
        for (int x : { 5, 25, 45 })
            clickInputRow (c, x);

        knob (0, c).setValue (0.6, juce::sendNotificationSync);
    }

    EXPECT_FALSE (anyValueOrFlagSet());

    // The tick after the refused edits puts the mic knob back to 0 and hides the readouts and
    // input rows.
    tick();

    for (int c = 0; c < channelCount; ++c)
    {
        EXPECT_EQ (knob (0, c).getValue(), 0.0) << c;
        EXPECT_EQ (visibleKind (c), 0) << c;
        EXPECT_FALSE (panel.getReadout (c).isVisible()) << c;
        EXPECT_FALSE (panel.getInputRow (c).isVisible()) << c;
    }

    // Selecting a rack (a new selection is always redrawn in full) shows the rows and readouts again.
    model.user().selectRack (0);
    tick();
    EXPECT_TRUE (panel.getReadout (0).isVisible());
    EXPECT_TRUE (panel.getInputRow (0).isVisible());
}

TEST_F (ChannelStripPanelTest, GainKnobStoresTheNearestStepAndTheReadoutShowsTheGain)
{
    // The readout text and sign follow from the stored value: mic shows stored + 20 (29 gives
    // "49"), line shows stored − 20 as a magnitude with a sign flag (20 gives "00" and plus, 0
    // gives "20" and minus), and DI shows stored + 30.
    const struct { int input; double proportion; int start; int stored; const char* text; bool nonNegative; } cases[] = {
        { 0, 1.0, 25, 50, "70", true },     // mic top
        { 0, 0.0, 25, 0, "20", true },      // mic bottom
        { 0, 0.58, 0, 29, "49", true },
        { 1, 0.5, 0, 20, "00", true },      // line middle: zero with the plus sign
        { 1, 0.0, 20, 0, "20", false },     // line bottom: minus
        { 1, 1.0, 0, 40, "20", true },
        { 2, 1.0, 0, 30, "60", true },      // DI top
        { 2, 0.0, 10, 0, "30", true },
    };

    int c = 0;

    for (const auto& k : cases)
    {
        // Each row uses the next channel, starting from channel 1, so no row inherits another
        // row's state.
        c = (c + 1) % channelCount;
        // Gain parameters are laid out like the knobs: mic, line and DI blocks of channelCount
        // each.
        const auto parameter = k.input * channelCount + c;
        setValue (Param::inputSelect + c, k.input);
        setValue (parameter, k.start);
        // The first tick shows the knob for the new input; the second brings the readout up to
        // date, since readouts lag a tick.
        tick();
        tick();
        clearFlags();

        auto& kn = knob (k.input, c);
        ASSERT_TRUE (kn.isVisible());
        // The start value differs from the stored one in every row, so the move is a real change:
        // 0.58 of 50 steps gives 29.
        kn.setValue (k.proportion, juce::sendNotificationSync);

        EXPECT_EQ (value (parameter), k.stored) << "input " << k.input << " at " << k.proportion;
        EXPECT_TRUE (flagged (c));
        EXPECT_FALSE (kn.renderImage()) << "the move is drawn at once";

        tick();
        const auto& readout = panel.getReadout (c);
        EXPECT_TRUE (readout.isVisible());
        EXPECT_EQ (readout.getText(), k.text) << "input " << k.input << " at " << k.proportion;
        EXPECT_EQ (readout.nonNegative, k.nonNegative) << "input " << k.input << " at " << k.proportion;
    }
}

TEST_F (ChannelStripPanelTest, ReportedValuesMoveTheKnobAndTheReadoutFollowsATickLater)
{
    // 40 of 50 mic steps puts the knob at 0.8; after the first tick the readout still shows the
    // earlier value 0 as "20".
    setValue (Param::micGain + 2, 40);
    tick();
    EXPECT_DOUBLE_EQ (knob (0, 2).getValue(), 0.8);
    EXPECT_EQ (panel.getReadout (2).getText(), "20");
    tick();
    EXPECT_EQ (panel.getReadout (2).getText(), "60");

    // A report that changes the input shows the other knob within one tick.
    setValue (Param::inputSelect + 2, 1);
    setValue (Param::lineGain + 2, 30);
    tick();
    EXPECT_EQ (visibleKind (2), 1);
    // 30 of 40 line steps is 0.75; the readout then shows 30 − 20 = 10 with the plus sign.
    EXPECT_DOUBLE_EQ (knob (1, 2).getValue(), 0.75);
    tick();
    EXPECT_EQ (panel.getReadout (2).getText(), "10");
    EXPECT_TRUE (panel.getReadout (2).nonNegative);

    EXPECT_FALSE (flagged (2)) << "the panel's own redraw writes nothing";
}

TEST_F (ChannelStripPanelTest, ShortPressStepsTheInputAndLongPressTogglesThePhase)
{
    const int c = 5;

    // A short press steps the input from mic to line to DI and back to mic.
    for (int expected : { 1, 2, 0 })
    {
        UiEvents::click (button (c, inputButton));
        EXPECT_EQ (value (Param::inputSelect + c), expected);
    }

    EXPECT_EQ (value (Param::phase + c), 0);
    clearFlags();

    for (int phase : { 1, 0 })
    {
        // Each long press flips the phase, from 0 to 1 and back, while the input stays on mic.
        ASSERT_TRUE (longPress (c));
        EXPECT_EQ (value (Param::phase + c), phase);
        EXPECT_EQ (value (Param::inputSelect + c), 0) << "the release after a long press does not step the input";
        // The consumed hold is cleared on release, which is what lets the next short press step
        // the input again.
        EXPECT_EQ (panel.holdConsumed (c), 0);
        EXPECT_TRUE (flagged (c));
    }

    // The next short press steps the input again.
    UiEvents::click (button (c, inputButton));
    EXPECT_EQ (value (Param::inputSelect + c), 1);
    EXPECT_EQ (value (Param::phase + c), 0);

    // The lit input-select button shows the phase.
    setValue (Param::phase + c, 1);
    tick();
    EXPECT_TRUE (button (c, inputButton).getToggleState());
}

TEST_F (ChannelStripPanelTest, ALongPressWithoutARackDoesNotSwallowTheNextClick)
{
    const int c = 1;
    auto& b = button (c, inputButton);
    // No tick follows, but the hold still runs and is consumed.
    model.user().selectRack (noRack);

    // Held while no rack is selected: the press acts on nothing and its release is refused.
    UiEvents::press (b);
    ASSERT_TRUE (runLoopUntil ([this, c] { return panel.holdConsumed (c); }));
    UiEvents::release (b);

    model.user().selectRack (0);
    // One click steps the input from 0 to 1, so the consumed hold left nothing behind to swallow
    // it.
    UiEvents::click (b);
    EXPECT_EQ (value (Param::inputSelect + c), 1);
}

TEST_F (ChannelStripPanelTest, ChoosingDiSwitchesPhantomAndLowZOffAndFrontOn)
{
    const int c = 4;
    setValue (Param::phantom + c, 1);
    setValue (Param::lowZ + c, 1);

    // x = 20 lies in the second 18 px column, so line is chosen; choosing line also clears phantom
    // and low Z.
    clickInputRow (c, 20);    // line
    EXPECT_EQ (value (Param::phantom + c), 0);
    EXPECT_EQ (value (Param::lowZ + c), 0);
    EXPECT_EQ (value (Param::front + c), 0) << "front is switched on for DI only";

    setValue (Param::phantom + c, 1);
    setValue (Param::lowZ + c, 1);
    clearFlags();
    // The input is line after the row click, so one step of the button gives DI.
    UiEvents::click (button (c, inputButton));    // line -> DI
    EXPECT_EQ (value (Param::inputSelect + c), 2);
    EXPECT_EQ (value (Param::phantom + c), 0);
    EXPECT_EQ (value (Param::lowZ + c), 0);
    EXPECT_EQ (value (Param::front + c), 1);
    EXPECT_TRUE (flagged (c));

    // Front stays on while DI is chosen, and the click still marks the channel.
    clearFlags();
    UiEvents::click (button (c, frontButton));
    EXPECT_EQ (value (Param::front + c), 1);
    EXPECT_TRUE (flagged (c));

    // Back to mic changes nothing else.
    clickInputRow (c, 2);
    EXPECT_EQ (value (Param::front + c), 1);
    UiEvents::click (button (c, frontButton));
    EXPECT_EQ (value (Param::front + c), 0);
}

TEST_F (ChannelStripPanelTest, ButtonsActByTheirParameterAndTheInput)
{
    // The rows show phantom and low Z switching on only with mic selected and switching off
    // elsewhere, front and filter toggling on any input, and a positive pad turning off while zero
    // or −1 turns on.
    const struct { int input; int j; int before; int after; } cases[] = {
        { 0, phantomButton, 0, 1 }, { 0, phantomButton, 1, 0 },
        { 1, phantomButton, 0, 0 }, { 1, phantomButton, 1, 0 }, { 2, phantomButton, 0, 0 },
        { 0, lowZButton, 0, 1 }, { 2, lowZButton, 1, 0 }, { 1, lowZButton, 0, 0 },
        { 1, frontButton, 0, 1 }, { 0, frontButton, 1, 0 }, { 2, frontButton, 0, 1 },
        { 2, padButton, 0, 1 }, { 1, padButton, 2, 0 }, { 0, padButton, -1, 1 },
        { 1, filterButton, 0, 1 }, { 2, filterButton, 1, 0 },
    };

    // In the order of the button enum; the input-select button maps to phase, which no row here
    // uses.
    const int parameterBase[] = { Param::phantom, Param::pad, Param::lowZ, Param::phase, Param::front, Param::filter };

    for (const auto& k : cases)
    {
        const int c = 6;
        const auto parameter = parameterBase[k.j] + c;
        setValue (Param::inputSelect + c, k.input);
        setValue (parameter, k.before);
        clearFlags();

        UiEvents::click (button (c, k.j));

        EXPECT_EQ (value (parameter), k.after) << "button " << k.j << " input " << k.input << " from " << k.before;
        // Every click marks the channel, even when the value ends where it began, and leaves the
        // input alone.
        EXPECT_TRUE (flagged (c));
        EXPECT_EQ (value (Param::inputSelect + c), k.input);
    }
}

TEST_F (ChannelStripPanelTest, InputRowClickChoosesByEighteenPixelColumns)
{
    const struct { int x; int input; } cases[] = {
        { 0, 0 }, { 17, 0 }, { 18, 1 }, { 35, 1 }, { 36, 2 }, { 53, 2 },
        { 54, 2 },    // the blank area right of the third lamp
    };

    for (const auto& k : cases)
    {
        // Starts from an input that differs from the expected one (1 for mic and DI, 0 for line),
        // so every click is a change.
        setValue (Param::inputSelect + 7, 1 - k.input % 2);
        clearFlags();
        clickInputRow (7, k.x);
        EXPECT_EQ (value (Param::inputSelect + 7), k.input) << k.x;
        EXPECT_TRUE (flagged (7));
    }

    // A click elsewhere on the panel is not a row click.
    setValue (Param::inputSelect + 7, 0);
    // The point lies inside channel 7's input row, but the event comes from the panel itself, so
    // the panel tells row clicks by the event's component, not its position.
    panel.mouseDown (UiEvents::mouseAt (panel, { 116 * 7 + 150, 105 }));
    EXPECT_EQ (value (Param::inputSelect + 7), 0);
}

TEST_F (ChannelStripPanelTest, LampsAndConnectorsFollowTheModel)
{
    // With front on, the connector shows the input; with front off it shows 3, whatever the input.
    const struct { int input; int front; int connector; } connectors[] = {
        { 0, 1, 0 }, { 1, 1, 1 }, { 2, 1, 2 }, { 0, 0, 3 }, { 2, 0, 3 }
    };

    for (int c = 0; c < 5; ++c)
    {
        setValue (Param::inputSelect + c, connectors[c].input);
        setValue (Param::front + c, connectors[c].front);
    }

    const std::uint8_t leds[] = { 0, 1, 2, 127, 128, 255, 1, 2 };

    for (int c = 0; c < channelCount; ++c)
        model.reports (0).setSignalLed (c, leds[c]);

    tick();

    for (int c = 0; c < 5; ++c)
    {
        EXPECT_EQ (panel.getConnector (c).getLevel(), connectors[c].connector) << c;
        // The row's level is the input plus one, so mic lights level 1.
        EXPECT_EQ (panel.getInputRow (c).getLevel(), connectors[c].input + 1) << c;
    }

    // Reported LED values up to 127 show as they are; 128 and 255 show 0.
    const int expectedSignal[] = { 0, 1, 2, 127, 0, 0, 1, 2 };

    for (int c = 0; c < channelCount; ++c)
        EXPECT_EQ (panel.getSignalLamp (c).getLevel(), expectedSignal[c]) << c;

    // Buttons light from their own parameter.
    setValue (Param::pad + 1, 1);
    // A filter value of 3 still lights the button.
    setValue (Param::filter + 2, 3);
    tick();
    EXPECT_TRUE (button (1, padButton).getToggleState());
    EXPECT_TRUE (button (2, filterButton).getToggleState());
    EXPECT_FALSE (button (1, filterButton).getToggleState());
}

TEST_F (ChannelStripPanelTest, ShiftTurnsTheKnobsByCircularDragging)
{
    const struct { bool shift; juce::Slider::SliderStyle style; } cases[] = {
        { false, juce::Slider::RotaryVerticalDrag },
        { true, juce::Slider::Rotary },
    };

    for (const auto& k : cases)
    {
        setValue (Param::micGain, 0);
        tick();
        const int held = k.shift ? juce::ModifierKeys::shiftModifier : 0;

        // Shift pressed or released over a knob changes its style at once.
        auto& kn = knob (0, 0);
        // Shift reaches the knob through modifierKeysChanged and switches to free circular
        // dragging at once; the next call puts the style back.
        kn.modifierKeysChanged (juce::ModifierKeys (held));
        EXPECT_EQ (kn.getSliderStyle(), k.style);
        kn.modifierKeysChanged (juce::ModifierKeys (0));

        // Shift held at the press counts, wherever it was pressed. Press at 12 o'clock, then drag 175 px up.
        const juce::Point<int> top (38, 5), above (38, 5 - 175);
        // The knob is 76 px wide, so x = 38 is 12 o'clock; in circular mode the press alone sets
        // the angle, half of 50 steps.
        kn.mouseDown (UiEvents::mouseAt (kn, top, {}, held));
        EXPECT_EQ (kn.getSliderStyle(), k.style);
        EXPECT_EQ (value (Param::micGain), k.shift ? 25 : 0) << "circular: pressing at the top sets half way";

        kn.mouseDrag (UiEvents::mouseAt (kn, above, top, held));
        kn.mouseUp (UiEvents::mouseAt (kn, above, top, held));
        // Vertical: 350 px are the full range, so 175 px up are half of it.
        EXPECT_EQ (value (Param::micGain), 25);
    }

    // A press without shift brings back vertical dragging.
    knob (0, 0).mouseDown (UiEvents::mouseAt (knob (0, 0), { 38, 5 }));
    EXPECT_EQ (knob (0, 0).getSliderStyle(), juce::Slider::RotaryVerticalDrag);
}

TEST_F (ChannelStripPanelTest, ArrowKeyOnAKnobStepsItsGain)
{
    auto& kn = knob (0, 3);
    // The query reports every key as held, so each key press is taken as a step.
    kn.setKeyHeldQuery ([] (const juce::KeyPress&) { return true; });

    EXPECT_TRUE (kn.keyPressed (juce::KeyPress (juce::KeyPress::upKey), &kn));
    EXPECT_EQ (value (Param::micGain + 3), 1);
    EXPECT_TRUE (flagged (3));

    // Page up steps by one step as well, from 1 to 2.
    EXPECT_TRUE (kn.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey), &kn));
    EXPECT_EQ (value (Param::micGain + 3), 2);
}

TEST_F (ChannelStripPanelTest, AnIdleTickRepaintsNothing)
{
    auto& repaints = countRepaints();

    for (int c = 0; c < channelCount; ++c)
    {
        setValue (Param::inputSelect + c, c % 3);
        setValue (Param::micGain + c, 5 * c);
        setValue (Param::front + c, c % 2);
        model.reports (0).setSignalLed (c, (std::uint8_t) (c % 3));
    }

    // Two ticks let the knobs and then the readouts catch up with the new values before the count
    // starts.
    tick();
    tick();
    repaints.reset();

    tick();
    tick();
    EXPECT_EQ (repaints.count(), 0);

    // One changed lamp repaints that lamp alone.
    model.reports (0).setSignalLed (4, 2);
    tick();
    EXPECT_EQ (repaints.count(), 1);

    // A gain change redraws the knob and, a tick later, the readout; then all is quiet again.
    setValue (Param::micGain + 3, 33);
    tick();
    // The knob redraws on the first tick and the readout on the second.
    tick();
    EXPECT_GT (repaints.count(), 1);
    repaints.reset();
    tick();
    EXPECT_EQ (repaints.count(), 0);
}

TEST_F (ChannelStripPanelTest, ANewSelectionRedrawsEverythingFromThatRack)
{
    // Values go to rack 3 while rack 0 is selected, so only a full redraw on selection can show
    // them.
    setValue (Param::inputSelect + 0, 2, 3);
    setValue (Param::diGain + 0, 15, 3);
    setValue (Param::pad + 0, 1, 3);

    model.user().selectRack (3);
    tick();

    EXPECT_FALSE (panel.fullRefreshPending());
    EXPECT_EQ (visibleKind (0), 2);
    // 15 of 30 DI steps puts the knob at 0.5, and the row's level 3 is input 2 plus one.
    EXPECT_DOUBLE_EQ (knob (2, 0).getValue(), 0.5);
    EXPECT_TRUE (button (0, padButton).getToggleState());
    EXPECT_EQ (panel.getInputRow (0).getLevel(), 3);
}

// A channel marked "no phantom" through its context menu: the menu's item is ticked, the strip draws the
// lock over the phantom button, and a click on that button is refused with the reason shown and
// nothing written for the rack.
TEST_F (ChannelStripPanelTest, ALockedChannelRefusesThePhantomButtonAndShowsWhy)
{
    // Installed for the test's scope, so the refusal's message box is recorded instead of shown.
    RecordingPresenter presenter;
    model.user().texts (0).macAddress = "02:5a:00:00:00:41";
    // The area is grown around the phantom button so it takes in the lock drawn over the button.
    const auto before = panel.createComponentSnapshot (button (2, phantomButton).getBounds().expanded (8, 12));

    panel.setPhantomLock (2, true);
    tick();

    juce::PopupMenu::MenuItemIterator items (panel.channelMenu (2));
    bool ticked = false;
    while (items.next())
        ticked = ticked || (items.getItem().itemID == ChannelStripPanel::phantomLockItem && items.getItem().isTicked);
    EXPECT_TRUE (ticked);

    const auto after = panel.createComponentSnapshot (button (2, phantomButton).getBounds().expanded (8, 12));
    bool differs = false;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            differs = differs || before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (differs);

    // triggerClick posts its click as a message, so the message loop must run before the refusal
    // can show.
    button (2, phantomButton).triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return ! presenter.messageBoxes.empty(); }));
    EXPECT_EQ (presenter.messageBoxes[0].message, "Phantom is locked off on this channel (no phantom).");
    EXPECT_EQ (value (Param::phantom + 2), 0);
    EXPECT_FALSE (flagged (2));

    // Freed again, the button switches phantom on.
    panel.setPhantomLock (2, false);
    button (2, phantomButton).triggerClick();
    // The input is still mic, so the freed button switches phantom on.
    ASSERT_TRUE (runLoopUntil ([&] { return value (Param::phantom + 2) == 1; }));
}
