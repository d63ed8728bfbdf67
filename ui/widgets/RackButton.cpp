/*
 * Combines a text button with an LedMeter lamp for the rack's link. setLink passes the LinkState
 * to the lamp as its level and names the link in the tooltip. paintButton draws the background and
 * the name, while the lamp paints itself as a child.
 */
#include "ui/widgets/RackButton.h"

#include "ui/widgets/Pictures.h"

namespace
{
    const char* linkDescription (LinkState link)
    {
        switch (link)
        {
            case LinkState::connecting:   return "Connecting";
            case LinkState::connected:    return "Connected";
            case LinkState::notReachable: return "Not reachable";
            case LinkState::none:         break;
        }

        // none, and any value outside the enum, get an empty text, so the tooltip is cleared.
        return "";
    }
}

RackButton::RackButton()
    // Level = LinkState: none (no picture), connecting, connected, not reachable.
    : lamp ({ ScalableImage(), Pictures::linkConnecting(), Pictures::linkConnected(), Pictures::linkUnreachable(),
              ScalableImage() },
            0, LedMeter::Mode::pictureOfLevel)
{
    lamp.setTitle ("link");
    lamp.describeValue = [] (int level) { return juce::String (linkDescription ((LinkState) level)); };
    // The lamp takes no clicks, so a press on it works the button.
    lamp.setInterceptsMouseClicks (false, false);
    // The lamp spans x 6 to 17, ending just before nameLeft.
    lamp.setBounds (6, 8, 11, 11);
    addAndMakeVisible (lamp);
}

void RackButton::setLink (LinkState link)
{
    lamp.setLevel ((int) link);
    setTooltip (linkDescription (link));
}

void RackButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lookAndFeel = getLookAndFeel();
    const bool on = getToggleState();
    lookAndFeel.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId), highlighted, down);

    // The framework's button font and text colour, on one line right of the lamp.
    g.setFont (lookAndFeel.getTextButtonFont (*this, getHeight()));
    g.setColour (findColour (on ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    // A 120 x 30 button gives the name the area from x 18 to 116 and y 4 to 26, fitted on one
    // line.
    g.drawFittedText (getButtonText(), getLocalBounds().withTrimmedLeft (nameLeft).withTrimmedRight (4).reduced (0, 4),
                      juce::Justification::centred, 1);
}
