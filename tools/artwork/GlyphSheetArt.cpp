// The readout's glyph sheet: 16 x 4 cells of 22 x 30 px for the characters from space to underscore,
// lit red seven-segment shapes with a faint glow on a transparent ground (the dark display window and
// the unlit segments are printed on the background behind the readout).

#include "Art.h"
#include "ArtKit.h"
#include "SevenSegment.h"

namespace
{
    const juce::Colour litSegment (0xFFFF2E1C);

    juce::Path cellContent (int index)
    {
        if (index == 6 || index == 7)
            return SevenSegment::signPath (index == 7);

        return SevenSegment::segmentPath (SevenSegment::segmentsFor ((char) (index + 32)));
    }

    void drawGlyphSheet (juce::Graphics& g, int, int)
    {
        for (int index = 0; index < 64; ++index)
        {
            const auto cellOrigin = juce::Point<float> ((float) (SevenSegment::cellWidth * (index % 16)),
                                                        (float) (SevenSegment::cellHeight * (index / 16)));
            const auto shape = cellContent (index);
            if (shape.isEmpty())
                continue;

            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<float> (cellOrigin.x + 1.0f, cellOrigin.y + 1.0f,
                                                        (float) SevenSegment::cellWidth - 1.0f,
                                                        (float) SevenSegment::cellHeight - 1.0f).toNearestInt());
            g.setOrigin (cellOrigin.toInt());

            ArtKit::fillBlurred (g, shape, litSegment.withAlpha (0.5f), 1.0f);
            g.setGradientFill (juce::ColourGradient (litSegment.brighter (0.35f), 0.0f, 2.0f,
                                                     litSegment.darker (0.15f), 0.0f, 28.0f, false));
            g.fillPath (shape);
        }
    }
}

std::vector<Picture> glyphSheetPictures()
{
    return { { "ZARfont.png", 16 * SevenSegment::cellWidth, 4 * SevenSegment::cellHeight, drawGlyphSheet } };
}
