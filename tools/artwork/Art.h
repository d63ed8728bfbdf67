#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One picture of the product: its file name in resources/, its size and how to draw it.
struct Picture
{
    juce::String fileName;
    int width;
    int height;
    std::function<void (juce::Graphics&, int width, int height)> draw;
};

// The picture families, one file each.
std::vector<Picture> buttonPictures();      // square button faces, power faces, headphone ring
std::vector<Picture> ledPictures();         // the 17-px LEDs, the larger LEDs and the 11-px link lamps
std::vector<Picture> connectorPictures();   // plugs with their cables and the transparent pictures
std::vector<Picture> knobPictures();        // the four knob layers
std::vector<Picture> glyphSheetPictures();  // the seven-segment glyph sheet
std::vector<Picture> iconPictures();        // the application icons
std::vector<Picture> frontPanelPictures();  // the front-panel background

// Drawings that other pictures reuse.
// The knob as it composes its four layers at the given angle, in its 76-px frame.
void drawComposedKnob (juce::Graphics& g, float angle);
// A round LED in its bezel, lit in the colour or unlit.
void drawLed (juce::Graphics& g, juce::Point<float> centre, float lensRadius, juce::Colour colour, bool lit);
