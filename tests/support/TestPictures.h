#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures made up by the tests, so that what a widget draws can be told apart by colour whatever the
// product's artwork looks like.
namespace TestPictures
{
    inline juce::Image solid (juce::Colour colour, int width = 17, int height = 17)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // A transparent picture with one opaque square.
    inline juce::Image dot (juce::Colour colour, juce::Rectangle<int> square, int width = 76, int height = 76)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (square, colour);
        return image;
    }

    // Distinct opaque colours, one per index.
    inline juce::Colour colourNumber (int index)
    {
        return juce::Colour ((juce::uint8) (40 + 3 * index), (juce::uint8) (200 - 2 * index), (juce::uint8) (7 * index % 256));
    }

    inline bool sameColour (juce::Colour a, juce::Colour b)
    {
        return a.getARGB() == b.getARGB();
    }
}
