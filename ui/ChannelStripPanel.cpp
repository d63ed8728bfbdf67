/*
 * Builds and drives one panel of channelCount channel strips. Each channel has a gain knob for
 * each input kind, a signal lamp, a gain readout, an input row of lamps, a connector picture and a
 * column of switch buttons. User actions go into the model for the selected rack, through
 * model->user() or ControlRules, and refused switches show a message box. refresh() pulls the
 * selected rack's values back into every widget, doing a full refresh when the selected rack
 * changes. A long press on the input button is split over buttonStateChanged, timerCallback and
 * buttonClicked, which share pressedChannel and holdConsumedOf.
 */
#include "ui/ChannelStripPanel.h"

#include "model/ControlRules.h"
#include "ui/DialogPresenter.h"
#include "ui/widgets/Accessibility.h"

namespace
{
    // Width of one channel strip; every widget's x is stripPitch * channel plus a fixed offset.
    constexpr int stripPitch = 116;
    // Width of each input column in the input row; mouseDown divides by it.
    constexpr int inputColumnWidth = 18;

    // The parameter of button j of a channel, without the channel: phantom, pad, low Z, input select
    // (lit by phase), front, filter.
    constexpr int buttonParameterBase[] = { Param::phantom, Param::pad, Param::lowZ,
                                            Param::phase, Param::front, Param::filter };

    // Where button j of a channel sits, relative to the strip's x origin.
    constexpr juce::Point<int> buttonPosition[] = { { 69, 6 }, { 69, 33 }, { 69, 60 },
                                                    { 146, 118 }, { 146, 145 }, { 146, 172 } };

    // Each kind of parameter is channelCount consecutive indices from its base, so kindBase + c is
    // channel c's; isParameterOfKind (Param::phase + 2, Param::phase) is true.
    bool isParameterOfKind (int parameter, int kindBase)
    {
        return parameter >= kindBase && parameter < kindBase + channelCount;
    }

    // Number of knob positions of a gain parameter (51, 41 or 31); its model values run 0..steps - 1.
    int stepsOf (int parameter)
    {
        return ParameterTable::of (parameter).range.highestValue() + 1;
    }

    juce::Point<int> sizeOf (const ScalableImage& image)
    {
        return { image.getWidth(), image.getHeight() };
    }
}

ChannelStripPanel::ChannelStripPanel (RackModel* rackModel)
    : model (rackModel),
      knobSize (sizeOf (Pictures::knobLayers().base)),
      buttonSize (sizeOf (Pictures::faces (Pictures::FaceSet::grey).offUp))
{
    const auto layers = Pictures::knobLayers();

    // Knob k is built for parameter k, so the first knobCount parameters are the gains:
    // parameterIndex / channelCount gives a knob's input kind, and slot % channelCount gives its
    // channel.
    for (int k = 0; k < knobCount; ++k)
    {
        const auto name = ParameterTable::displayNameOf (k);
        auto* knob = knobs.add (new Knob (k, k, name, layers));
        addAndMakeVisible (knob);
        // The knob runs 0..1 in steps - 1 equal steps: 51 positions give a step of 0.02, which
        // sliderValueChanged multiplies back by 50.
        knob->setRange (0.0, 1.0, 1.0 / (stepsOf (k) - 1));
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        knob->addListener (this);
        knob->setTooltip (name);
        knob->setMouseDragSensitivity (350);
    }

    const auto off = Pictures::ledOff();

    for (int c = 0; c < channelCount; ++c)
    {
        const auto x = stripPitch * c;

        // With pictureOfLevel, levels 0 and 3 show off, 1 shows green and 2 shows red.
        auto* signal = signalIndicators.add (new LedMeter ({ off, Pictures::ledGreen(), Pictures::ledRed(), off },
                                                           16, LedMeter::Mode::pictureOfLevel));
        addAndMakeVisible (signal);
        signal->setBounds (x + 171, 6, 15, 15);

        // Added hidden; refreshKnob shows it once a rack is selected.
        auto* readout = readouts.add (new GlyphDisplay ("Ch 1", "Ch 1"));
        readout->channel = c;
        addChildComponent (readout);

        auto* inputRow = inputIndicators.add (new LedMeter ({ Pictures::ledRed(), Pictures::ledGreen(),
                                                              Pictures::ledYellow(), off },
                                                            16, LedMeter::Mode::oneLitPlace));
        addAndMakeVisible (inputRow);
        inputRow->setBounds (x + 138, 102, 55, 15);
        // Clicks on the input row reach mouseDown, which finds the channel from the row.
        inputRow->addMouseListener (this, false);

        // refresh sets the level to the input (0..2) while the front input is on, and to 3, the
        // disconnected picture, otherwise.
        auto* connector = connectorPictures.add (new LedMeter ({ Pictures::xlrRedCable(), Pictures::xlrGreenCable(),
                                                                 Pictures::jack(), Pictures::disconnected() },
                                                               17, LedMeter::Mode::pictureOfLevel));
        addAndMakeVisible (connector);
        connector->setBounds (x + 82, 132, 60, 86);
    }

    for (int i = 0; i < channelCount * buttonsPerChannel; ++i)
    {
        // Buttons are numbered channel by channel: button i is button j = i % buttonsPerChannel of
        // channel i / buttonsPerChannel, and its tag is i.
        const auto c = i / buttonsPerChannel;
        const auto j = i % buttonsPerChannel;
        const auto parameter = buttonParameterBase[j] + c;
        // Phantom and the input button get red faces, and the rest get yellow.
        const auto faceSet = (j == 0 || j == 3) ? Pictures::FaceSet::red : Pictures::FaceSet::yellow;

        auto* button = buttons.add (new ButtonLit (i, parameter, ParameterTable::displayNameOf (parameter),
                                                   Pictures::faces (faceSet)));
        addAndMakeVisible (button);
        button->addListener (this);

        // The input-select button acts on release, so that a long press can be told from a click.
        button->setTriggeredOnMouseDown (! isParameterOfKind (parameter, Param::phase));
    }

    // Called last, because describeControls walks the knobs, buttons and signal lamps made above.
    describeControls();
}

ChannelStripPanel::~ChannelStripPanel()
{
    stopTimer (longPressTimer);
}

GlyphDisplay::GainScale ChannelStripPanel::gainScaleOf (int input)
{
    const auto range = ControlRules::gainRange (input);
    // The third value is true only for the mic gain range.
    return { range.lowestDb, range.highestDb, range.parameterBase == Param::micGain };
}

juce::Rectangle<int> ChannelStripPanel::knobBounds (int channel, juce::Point<int> size)
{
    // All input kinds' knobs of a channel share this rectangle; refresh shows only the one for the
    // selected input.
    return { stripPitch * channel + 107, 14, size.x, size.y };
}

void ChannelStripPanel::resized()
{
    for (auto* knob : knobs)
        knob->setBounds (knobBounds (knob->slot % channelCount, knobSize));

    for (int c = 0; c < channelCount; ++c)
        readouts[c]->setBounds (stripPitch * c + 75, 96, 76, 76);

    for (auto* button : buttons)
    {
        const auto position = buttonPosition[button->tag % buttonsPerChannel]
                              + juce::Point<int> (stripPitch * (button->tag / buttonsPerChannel), 0);
        button->setBounds (juce::Rectangle<int> (position.x, position.y, buttonSize.x, buttonSize.y));
    }
}

void ChannelStripPanel::sliderValueChanged (juce::Slider* slider)
{
    if (! model->rackSelected())
        return;

    const auto index = knobs.indexOf (dynamic_cast<Knob*> (slider));

    if (index < 0)
        return;

    auto& knob = *knobs[index];
    const auto parameter = knob.parameterIndex;
    // The 0..1 position goes back to a model step: with 51 positions, 0.4 becomes roundToInt (0.4
    // * 50) = 20.
    model->user().setValue (parameter, juce::roundToInt (knob.getValue() * (stepsOf (parameter) - 1)), model->selectedRack());
}

void ChannelStripPanel::buttonClicked (juce::Button* clicked)
{
    const auto index = buttons.indexOf (dynamic_cast<ButtonLit*> (clicked));

    if (index < 0)
        return;

    const auto parameter = buttons[index]->parameterIndex;
    const auto c = RackModel::channelOf (parameter);

    // The release that ends a long press has already been acted on. It is used up even while no rack
    // is selected, so that it cannot swallow a later click.
    if (isParameterOfKind (parameter, Param::phase) && holdConsumedOf[c])
    {
        holdConsumedOf[c] = false;
        return;
    }

    // A click from the keyboard comes while the button still shows pressed (until it is painted
    // again): it is a click, and no long press may follow it.
    if (isParameterOfKind (parameter, Param::phase) && pressedChannel == c)
    {
        pressedChannel = -1;
        stopTimer (longPressTimer);
    }

    if (! model->rackSelected())
        return;

    const int r = model->selectedRack();

    // The input button steps the input; any other button toggles its switch through ControlRules,
    // which can refuse.
    if (isParameterOfKind (parameter, Param::phase))
        ControlRules::stepInput (*model, r, c);
    else if (const auto reason = ControlRules::toggleSwitch (*model, r, parameter); reason.isNotEmpty())
        showRefusal (reason);
}

void ChannelStripPanel::showRefusal (const juce::String& reason)
{
    // A refusal "needs the mic input" shows as "Needs the mic input."
    DialogPresenter::current().showMessageBox ("Not Switched", reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".");
}

juce::PopupMenu ChannelStripPanel::channelMenu (int channel) const
{
    juce::PopupMenu menu;
    const int r = model->selectedRack();
    menu.addSectionHeader ("Channel " + juce::String (channel + 1));
    // Enabled only when the rack has a MAC address, since locks are looked up by it; ticked while
    // the channel is locked.
    menu.addItem (phantomLockItem, "No phantom (ribbon, transformer, line source)",
                  model->rack (r).macAddress.isNotEmpty(), ControlRules::isPhantomLocked (*model, r, channel));
    return menu;
}

void ChannelStripPanel::setPhantomLock (int channel, bool locked)
{
    if (! model->rackSelected())
        return;

    if (const auto reason = ControlRules::setPhantomLock (*model, model->selectedRack(), channel, locked); reason.isNotEmpty())
        showRefusal (reason);
}

void ChannelStripPanel::paintOverChildren (juce::Graphics& g)
{
    // A locked channel's phantom button is crossed out in red, with "NO 48V" under it.
    for (int c = 0; c < channelCount; ++c)
    {
        // locksShown has bit c set for each locked channel c: 0b101 crosses out channels 0 and 2.
        if ((locksShown & (1u << c)) == 0)
            continue;

        // Button 0 of a channel is its phantom button.
        const auto button = buttons[c * buttonsPerChannel]->getBounds().toFloat();
        g.setColour (juce::Colour (0xFFFF3030));
        g.drawEllipse (button.reduced (1.0f), 2.0f);
        g.drawLine ({ button.getBottomLeft() + juce::Point<float> (4.0f, -4.0f), button.getTopRight() + juce::Point<float> (-4.0f, 4.0f) }, 2.0f);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("NO 48V", button.withY (button.getBottom() - 1.0f).withHeight (11.0f).expanded (8.0f, 0.0f),
                    juce::Justification::centred, false);
    }
}

void ChannelStripPanel::buttonStateChanged (juce::Button* changed)
{
    const auto index = buttons.indexOf (dynamic_cast<ButtonLit*> (changed));

    if (index < 0 || ! isParameterOfKind (buttons[index]->parameterIndex, Param::phase))
        return;

    const auto c = RackModel::channelOf (buttons[index]->parameterIndex);

    // Pressing starts the long-press timer for this channel; any other state stops it only if this
    // channel is the one pressed, so another channel's release cannot cancel it.
    if (changed->getState() == juce::Button::buttonDown)
    {
        pressedChannel = c;
        startTimer (longPressTimer, longPressMs);
    }
    else if (pressedChannel == c)
    {
        pressedChannel = -1;
        stopTimer (longPressTimer);
    }
}

void ChannelStripPanel::timerCallback (int timerId)
{
    if (timerId == longPressTimer && pressedChannel != -1)
    {
        // A long press toggles the phase; the click that ends it must not step the input.
        model->user().toggleValue (Param::phase + pressedChannel, model->selectedRack());
        // holdConsumedOf makes buttonClicked swallow the release, and stopping the timer lets one
        // press toggle the phase only once.
        holdConsumedOf[pressedChannel] = true;
        stopTimer (longPressTimer);
    }
}

void ChannelStripPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && e.mods.isPopupMenu() && model->rackSelected())
    {
        // A popup click picks the strip under the mouse, clamped to the last channel: x = 250 with
        // a pitch of 116 gives channel 2.
        const auto channel = juce::jlimit (0, channelCount - 1, e.x / stripPitch);
        channelMenu (channel).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (buttons[channel * buttonsPerChannel]),
                                             [safe = juce::Component::SafePointer<ChannelStripPanel> (this), channel] (int item)
                                             {
                                                 // The menu answers later: the SafePointer drops the
                                                 // answer if the panel is gone, and the lock is
                                                 // flipped from its state at that moment.
                                                 if (safe != nullptr && item == phantomLockItem)
                                                     safe->setPhantomLock (channel, ! ControlRules::isPhantomLocked (*safe->model, safe->model->selectedRack(), channel));
                                             });
        return;
    }

    // indexOf gives the channel of the clicked input row, or -1 for any other component.
    const auto c = inputIndicators.indexOf (dynamic_cast<LedMeter*> (e.eventComponent));

    if (c < 0 || ! model->rackSelected())
        return;

    // Three 18-pixel columns choose mic, line and DI; the blank area right of them chooses DI too.
    selectInput (c, juce::jlimit (0, ControlRules::inputCount - 1, e.getPosition().x / inputColumnWidth));
}

void ChannelStripPanel::selectInput (int channel, int input)
{
    ControlRules::setInput (*model, model->selectedRack(), channel, input);
}

bool ChannelStripPanel::refreshInputRow (int channel, int rack)
{
    auto& row = *inputIndicators[channel];
    row.setVisible (rack != noRack);
    // The row shows inputSelect + 1; a true setLevel result, or a full refresh, tells refresh that
    // the channel's input display changed.
    return row.setLevel (model->rack (rack).values[Param::inputSelect + channel] + 1, fullRefresh) || fullRefresh;
}

void ChannelStripPanel::refreshKnob (Knob& knob, int channel, bool channelChanged, int rack)
{
    const auto kind = knob.parameterIndex / channelCount;
    const auto steps = stepsOf (knob.parameterIndex);
    const auto shown = knob.getValue();
    // Proportion of the model value: with 51 positions, value 20 gives 0.4.
    const auto target = model->rack (rack).values[knob.parameterIndex] / (double) (steps - 1);

    // One position is 1/(steps - 1), which is more than the 1/steps threshold, so any different
    // model value moves the knob.
    if (channelChanged || fullRefresh || std::abs (target - shown) >= 1.0 / steps)
    {
        knob.setValue (target, juce::dontSendNotification);

        // Announced only when setValue actually moved the knob.
        if (knob.getValue() != shown)
            Accessibility::announceValueChange (knob);
    }

    auto& readout = *readouts[channel];

    if (rack == noRack)
    {
        readout.setVisible (false);
        return;
    }

    // The readout shows the proportion the knob had at the start of this tick.
    if (channelChanged || fullRefresh || std::abs (target - readout.displayValue) >= 0.5 / steps)
    {
        readout.setVisible (true);
        readout.showGain (shown, gainScaleOf (kind));
    }
}

void ChannelStripPanel::refresh()
{
    const int r = model->selectedRack();
    const auto& values = model->rack (r).values;

    // std::exchange returns the rack shown before; a different rack forces a full refresh, which
    // is cleared at the end.
    if (std::exchange (rackShown, r) != r)
        fullRefresh = true;

    // Setting a toggle state it already has does nothing, so this touches only the buttons that differ.
    for (auto* button : buttons)
        button->setToggleState (values[button->parameterIndex] != 0, juce::dontSendNotification);

    bool channelChanged[channelCount];

    for (int c = 0; c < channelCount; ++c)
    {
        const int led = model->signalLed (r, c);
        // Signal LED values of 128 or more are shown as level 0.
        signalIndicators[c]->setLevel (led >= 128 ? 0 : led);
        channelChanged[c] = refreshInputRow (c, r);
    }

    for (auto* knob : knobs)
    {
        const auto c = knob->slot % channelCount;

        // A knob is visible only when its input kind is the channel's selected input; this is
        // recomputed only for channels whose input display changed.
        if (channelChanged[c])
            knob->setVisible (knob->parameterIndex / channelCount == values[Param::inputSelect + c]);
    }

    for (int c = 0; c < channelCount; ++c)
        if (channelChanged[c])
            Accessibility::announceValueChange (*buttons[c * buttonsPerChannel + inputButton]);

    refreshTitles (r);

    for (auto* knob : knobs)
    {
        const auto c = knob->slot % channelCount;

        // Hidden knobs are skipped; when one is shown again its channel has changed, so
        // refreshKnob sets it in full.
        if (knob->isVisible())
            refreshKnob (*knob, c, channelChanged[c], r);
    }

    for (int c = 0; c < channelCount; ++c)
    {
        const auto front = values[Param::front + c] != 0;
        connectorPictures[c]->setLevel (front ? (int) values[Param::inputSelect + c] : 3, fullRefresh);
    }

    // Locks are looked up by the rack's MAC address, one bit per channel.
    const auto locks = model->phantomLocks().channelsOf (model->rack (r).macAddress);

    // Repaints only when the lock bits change, since paintOverChildren draws them.
    if (std::exchange (locksShown, locks) != locks)
        repaint();

    // Cleared only after refreshTitles and every refreshKnob have read it.
    fullRefresh = false;
}
