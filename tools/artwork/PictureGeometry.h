#pragma once

#include <juce_graphics/juce_graphics.h>

// Where things sit inside the widget pictures. The background prints legends, sockets and scales around
// the widgets, so it places them from the same numbers.
namespace PictureGeometry
{
    // Square button faces (33 x 33): the cap itself, which leaves room for its shadow because the
    // buttons stack on a 27-px pitch. A pressed cap sits one pixel further down and right.
    inline const juce::Rectangle<float> cap { 3.0f, 3.0f, 25.0f, 25.0f };

    // The 17-px LEDs: lens and bezel about a centre one pixel up and left of the middle, so that the
    // whole LED shows in the 15-px meters of the channel strip.
    inline const juce::Point<float> ledCentre { 7.5f, 7.5f };
    constexpr float ledLensRadius = 5.2f;
    constexpr float ledBezelRadius = ledLensRadius + 1.4f;

    // The headphone ring (46 x 46).
    inline const juce::Point<float> ringCentre { 22.0f, 22.0f };
    constexpr float ringRadius = 18.5f;

    // Connector pictures (60 x 86): the plug's centre and the radii of the XLR and jack plugs.
    inline const juce::Point<float> plugCentre { 30.0f, 27.0f };
    constexpr float xlrBarrelRadius = 19.0f;
    constexpr float jackBarrelRadius = 11.0f;

    // Knob layers (76 x 76): the grey ring's outer radius about the picture's centre.
    constexpr float knobSize = 76.0f;
    constexpr float knobRingRadius = 31.5f;
}
