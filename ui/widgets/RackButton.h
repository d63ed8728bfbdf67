#pragma once

#include "model/LinkState.h"
#include "ui/widgets/LedMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rack button along the top of the window: the rack's name, and at its left end a small lamp for the
// rack's link (yellow connecting, green connected, red not reachable, none while no rack is shown). The
// name is fitted into the part of the button right of the lamp, so the two never overlap; the tooltip
// names the link. Message thread only.
class RackButton : public juce::TextButton
{
public:
    RackButton();

    // The name's area starts this far from the button's left edge, past the lamp.
    static constexpr int nameLeft = 18;

    void setLink (LinkState);
    LedMeter& getLamp() { return lamp; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    LedMeter lamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackButton)
};
