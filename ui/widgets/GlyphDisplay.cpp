#include "ui/widgets/GlyphDisplay.h"

#include "ui/widgets/Pictures.h"

#include <cmath>

GlyphDisplay::GlyphDisplay (const juce::String& name, const juce::String& initialText)
    : juce::Label (name, initialText), glyphSheet (Pictures::glyphSheet())
{
    setBufferedToImage (true);
}

int GlyphDisplay::gainOf (double value, GainScale scale)
{
    // The mic scale is rounded, not truncated: 50 times a value that lies exactly on a step can fall
    // just short of the whole number (step 29 gives 28.999...).
    const auto span = (double) (scale.highestDb - scale.lowestDb) * value;
    return scale.lowestDb + (int) (scale.rounded ? std::round (span) : std::trunc (span));
}

bool GlyphDisplay::formatGain (double value, GainScale scale, char* out)
{
    const auto gain = gainOf (value, scale);
    const auto magnitude = std::abs (gain);
    out[0] = (char) ('0' + (magnitude / 10) % 10);
    out[1] = (char) ('0' + magnitude % 10);
    out[2] = 0;

    displayValue = value;
    nonNegative = gain >= 0;
    return nonNegative;
}

void GlyphDisplay::showGain (double value, GainScale scale)
{
    char digits[3];
    const auto wasNonNegative = nonNegative;

    formatGain (value, scale, digits);

    // The label repaints by itself when its text changes; the sign alone needs a repaint of its own.
    if (getText() != digits)
        setText (digits, juce::dontSendNotification);
    else if (nonNegative != wasNonNegative)
        repaint();
}

std::optional<int> GlyphDisplay::cellOf (juce::juce_wchar character)
{
    // Only the low eight bits count. The sheet holds the codes 32 to 95; codes below 32 and from 160
    // show all segments lit, and 96 to 159 (lower case among them) fall below the sheet.
    const auto cell = (int) (juce::int8) (juce::uint8) ((character & 0xff) - 32);

    if (cell < 0)
        return allSegmentsCell;

    if (cell >= 64)
        return std::nullopt;

    return cell;
}

void GlyphDisplay::drawCell (juce::Graphics& g, int cell, int position) const
{
    const auto column = cell % 16;
    const auto row = cell / 16;

    // The 21 x 29 inside of a cell is stretched over the whole 22 x 30 glyph.
    glyphSheet.drawPart (g, { originX + glyphPitch * position, originY, glyphWidth, glyphHeight },
                         { glyphWidth * column + 1, glyphHeight * row + 1, glyphWidth - 1, glyphHeight - 1 });
}

void GlyphDisplay::paint (juce::Graphics& g)
{
    if (channel == -1 || isBeingEdited() || ! glyphSheet.isValid())
        return;

    const auto text = getText();

    for (int position = 0; position < 2; ++position)
    {
        const auto character = position < text.length() ? text[position] : juce::juce_wchar (' ');

        if (const auto cell = cellOf (character))
            drawCell (g, *cell, position);
    }

    drawCell (g, nonNegative ? plusCell : minusCell, 2);
}
