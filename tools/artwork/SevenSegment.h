#pragma once

#include <juce_graphics/juce_graphics.h>

// Geometry of the readout's glyphs in one 22 x 30 cell of the glyph sheet (cell coordinates). The
// readout shows the 21 x 29 area one pixel inside the cell stretched to 22 x 30, so everything here
// stays inside that area. The glyph sheet lights these shapes; the background prints them unlit
// behind the readouts.
namespace SevenSegment
{
    constexpr int cellWidth = 22;
    constexpr int cellHeight = 30;

    // Segment bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle,
    // and the decimal point.
    enum Segment : int { a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64, point = 128, all = 255 };

    // The segments that show the character (ASCII 32..95) in seven-segment style.
    int segmentsFor (char character);

    // The lit segments of a glyph.
    juce::Path segmentPath (int segments);

    // The sign glyph: a minus (or plus) sign over small letters dB, kept in the left 13 px of its cell
    // because the channel strip's input lamps stand over the right part.
    juce::Path signPath (bool plus);
    constexpr int signGlyphRight = 13;

    // Maps cell coordinates to where the readout draws them, for a glyph at the given place.
    juce::AffineTransform cellToReadout (juce::Point<float> glyphOrigin);
}
