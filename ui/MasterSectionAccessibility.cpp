// What the master section tells screen readers, and the order the keyboard goes through it.

#include "ui/MasterSectionPanel.h"

#include "model/ControlRules.h"

namespace
{
    // What each button is called, for screen readers, and whether it switches something on and off.
    const struct { const char* title; bool onOff; } buttonMeaning[MasterSectionPanel::buttonCount] = {
        { "power", true }, { "lock unit controls", false }, { "set", false }, { "set", false }, { "mono", true },
        { "headphone source", false }
    };

    // A lamp of a one-lamp row is lit at level 1.
    juce::String onOff (int level)
    {
        return level == 1 ? "on" : "off";
    }

    juce::String sampleRateText (int level)
    {
        const char* const rates[] = { "44.1", "48", "88.2", "96", "176.4", "192" };
        return juce::isPositiveAndBelow (level - 1, (int) std::size (rates)) ? juce::String (rates[level - 1]) + " kHz"
                                                                            : juce::String ("none");
    }

    // The lit lamps of the routing matrix by number, with their colours.
    juce::String routingText (int level)
    {
        const char* const colours[] = { "off", "red", "green", "yellow" };
        juce::StringArray lit;

        for (int lamp = 0; lamp < 6; ++lamp)
            if (const auto state = (level >> (2 * lamp)) & 3; state != 0)
                lit.add (juce::String (lamp + 1) + " " + (lamp < 4 ? colours[state] : "yellow"));

        return lit.isEmpty() ? juce::String ("all off") : lit.joinIntoString (", ");
    }
}

void MasterSectionPanel::describeControls()
{
    for (int i = 0; i < buttonCount; ++i)
    {
        buttons[i]->setTitle (buttonMeaning[i].title);
        buttons[i]->setToggleable (buttonMeaning[i].onOff);
    }

    buttons[buttonCount - 1]->describeValue = [this]
    {
        const int step = model->rack (model->selectedRack()).values[Param::headphoneSourceStep];
        return "step " + juce::String (step + 1) + " of " + juce::String (ControlRules::headphoneSteps);
    };

    const struct { LedMeter& meter; const char* title; std::function<juce::String (int)> wording; } lamps[] = {
        { sampleRateRow, "sample rate", sampleRateText },
        { syncLed, "sync", onOff },
        { usbLed, "USB", onOff },
        { danteLed, "Dante", onOff },
        { adatLed, "ADAT", onOff },
        { lockLed, "unit lock", [] (int level) { return level != 0 ? "locked" : "unlocked"; } },
        { connectionLed, "link", [] (int level) { return level != 0 ? "on" : "off"; } },
        { routingMatrix, "headphone routing", routingText },
    };

    for (const auto& lamp : lamps)
    {
        lamp.meter.setTitle (lamp.title);
        lamp.meter.describeValue = lamp.wording;
    }
}

std::vector<juce::Component*> MasterSectionPanel::controlsInFocusOrder()
{
    // The buttons as they are laid out (only one of the two second rack actions shows), then the lamps
    // for screen readers.
    std::vector<juce::Component*> controls (buttons.begin(), buttons.end());

    for (auto* lamp : { &sampleRateRow, &syncLed, &usbLed, &danteLed, &adatLed, &lockLed, &connectionLed, &routingMatrix })
        controls.push_back (lamp);

    return controls;
}
