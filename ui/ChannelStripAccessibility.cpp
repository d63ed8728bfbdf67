// What the channel strip tells screen readers, and the order the keyboard goes through a channel.

#include "ui/ChannelStripPanel.h"

namespace
{
    // What button j of a channel is called.
    const char* const buttonTitles[ChannelStripPanel::buttonsPerChannel] = {
        "48 V phantom", "pad", "low impedance", "input and phase", "front input", "filter"
    };

    const char* const inputNames[ChannelStripPanel::inputKinds] = { "mic", "line", "DI" };

    juce::String channelTitle (int channel)
    {
        return "channel " + juce::String (channel + 1);
    }
}

void ChannelStripPanel::describeControls()
{
    for (auto* knob : knobs)
    {
        const auto kind = knob->parameterIndex / channelCount;
        knob->textFromValueFunction = [kind] (double value)
        {
            return juce::String (GlyphDisplay::gainOf (value, gainScaleOf (kind))) + " dB, " + inputNames[kind] + " input";
        };
    }

    for (auto* button : buttons)
    {
        const auto c = button->tag / buttonsPerChannel;
        const auto j = button->tag % buttonsPerChannel;
        button->setTitle (channelTitle (c) + ", " + buttonTitles[j]);

        if (j != inputButton)
        {
            button->setToggleable (true);
            continue;
        }

        // Lit by the phase; a click steps the input, a long press (Shift+Space) turns the phase over.
        button->describeValue = [this, c]
        {
            const auto& values = model->rack (model->selectedRack()).values;
            return juce::String (inputNames[juce::jlimit (0, inputKinds - 1, (int) values[Param::inputSelect + c])])
                   + " input, phase " + (values[Param::phase + c] != 0 ? "inverted" : "normal");
        };
        button->onAlternatePress = [this, c] { model->user().toggleValue (Param::phase + c, model->selectedRack()); };
        button->setHelpText ("Space or Return steps the input, Shift+Space inverts the phase");
    }

    for (int c = 0; c < channelCount; ++c)
    {
        signalIndicators[c]->setTitle (channelTitle (c) + ", signal");
        signalIndicators[c]->describeValue = [] (int level)
        {
            return level == 1 ? "present" : level == 2 ? "overload" : "none";
        };
    }
}

std::vector<juce::Component*> ChannelStripPanel::controlsInFocusOrder (int channel)
{
    // The gain knob of each input (only the shown one takes the focus), the buttons top to bottom, and
    // the signal lamp for screen readers.
    std::vector<juce::Component*> controls;

    for (int kind = 0; kind < inputKinds; ++kind)
        controls.push_back (knobs[kind * channelCount + channel]);

    for (int j = 0; j < buttonsPerChannel; ++j)
        controls.push_back (buttons[channel * buttonsPerChannel + j]);

    controls.push_back (signalIndicators[channel]);
    return controls;
}

void ChannelStripPanel::refreshTitles (int rack)
{
    // The gain knobs carry the rack's name, so that moving into a channel says which rack it is on.
    const auto prefix = rack == noRack ? juce::String() : model->rack (rack).deviceName + ", ";

    if (prefix == titlePrefix && ! fullRefresh)
        return;

    titlePrefix = prefix;

    for (auto* knob : knobs)
        knob->setTitle (prefix + channelTitle (knob->slot % channelCount) + ", gain");
}
