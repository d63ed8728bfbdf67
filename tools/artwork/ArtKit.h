#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing helpers shared by the picture families. Light falls from the top left everywhere: highlights
// sit on upper-left edges, shadows fall to the lower right.
namespace ArtKit
{
    // Offset of a cast shadow for an object standing the given height above the surface.
    juce::Point<float> shadowOffset (float height);

    // A single-channel mask blurred with a Gaussian of the given radius (standard deviation, px).
    juce::Image blurred (const juce::Image& mask, float radius);

    // Fills the path blurred (a shadow or a glow) in the given colour, shifted by the offset.
    void fillBlurred (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                      juce::Point<float> offset = {});

    juce::Path circle (juce::Point<float> centre, float radius);

    // Bold sans-serif for printed legends, sized by the height of its capitals; the condensed cut for
    // tight spots.
    juce::Font legendFont (float capHeight, bool condensed = false);

    // Text in the area, its capitals centred vertically; the justification picks left, centre or right.
    void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     const juce::Font& font, juce::Colour colour,
                     juce::Justification justification = juce::Justification::centred);

    // Text running bottom to top, centred on the point.
    void drawVerticalLegend (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                             const juce::Font& font, juce::Colour colour);
}
