#pragma once

#include <juce_graphics/juce_graphics.h>

// Shared by the parts of the front-panel background. Coordinates are the background's own, which are
// also the panels' coordinates: the channel strips fill x 0..999, the master section x 1000..1181.
namespace FrontPanel
{
    inline const juce::Colour legendColour { 0xFFDADCE0 };
    inline const juce::Colour dimLegendColour { 0xFF9EA1A8 };

    // Capital heights of the legends: whole pixels keep their tops and bottoms sharp.
    constexpr float legendCaps = 5.0f;
    constexpr float smallLegendCaps = 4.0f;

    // A countersunk rack screw.
    void drawScrew (juce::Graphics& g, juce::Point<float> centre);

    // Legends and printing of the master section, whose panel starts at x = left.
    void drawMasterSection (juce::Graphics& g, float left, int height);
}
