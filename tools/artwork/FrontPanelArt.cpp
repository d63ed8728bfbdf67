// The front-panel background: a dark anodised rack front. Per channel it prints the legends beside the
// controls that the channel strip places on top, the gain scale round the knob, the readout's display
// window with its unlit segments, and the empty front socket that a plug picture covers when the
// front input is in use. The master section's printing is in MasterSectionArt.cpp.

#include "Art.h"
#include "ArtKit.h"
#include "FrontPanel.h"
#include "PictureGeometry.h"
#include "SevenSegment.h"

#include <algorithm>

namespace
{
    using juce::Point;
    using FrontPanel::dimLegendColour;
    using FrontPanel::legendColour;

    // Column c starts at x = channelPitch * c, so the eight columns start at 0, 116, … 812; every
    // offset below is added to that column origin.
    constexpr int channelCount = 8;
    constexpr float channelPitch = 116.0f;
    // Passed to FrontPanel::drawMasterSection as the left edge of the master panel.
    constexpr float masterLeft = 1000.0f;

    // Where the channel strip puts its controls, relative to the channel's column.
    constexpr float upperButtonX = 69.0f, lowerButtonX = 146.0f;
    // The three tops are 27 px apart. drawButtonLegends pairs them in order with the names it is
    // given, top button first.
    constexpr float upperButtonTops[] = { 6.0f, 33.0f, 60.0f };
    constexpr float lowerButtonTops[] = { 118.0f, 145.0f, 172.0f };
    // Top-left of the knob picture within the column; drawGainScale adds half of
    // PictureGeometry::knobSize to find the knob's centre.
    const Point<float> knobOrigin (107.0f, 14.0f);
    // Glyph n's cell starts at readout + glyphOrigin + (glyphPitch * n, 0). For example, glyph 2,
    // the sign, starts 3 + 48 = 51 px right of the readout.
    const Point<float> readoutOrigin (75.0f, 96.0f);
    const Point<float> glyphOrigin (3.0f, 1.0f);
    constexpr float glyphPitch = 24.0f;
    // Lamp k's picture starts inputLampPitch * k to the right, so the three lamps start at x 138,
    // 154 and 170 within the column.
    const Point<float> inputLampsOrigin (138.0f, 102.0f);
    constexpr float inputLampPitch = 16.0f;
    const Point<float> signalLampOrigin (171.0f, 6.0f);
    const Point<float> connectorOrigin (82.0f, 132.0f);

    // Knob travel, clockwise from 12 o'clock.
    constexpr float knobStartAngle = 3.7524579f, knobEndAngle = 8.8139124f;

    // The gradient goes first because the grain and the folded edges are translucent and only tint
    // what is already painted.
    void drawAnodisedMetal (juce::Graphics& g, int w, int h)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF33363C), 0.0f, 0.0f,
                                                 juce::Colour (0xFF1E2024), 0.0f, (float) h, false));
        g.fillAll();

        // Brushed grain along the panel, from a fixed seed so every run draws the same picture.
        juce::Random random (2260);
        // The number of random draws in a row depends on the streak lengths it drew, so a
        // different w changes the grain of every later row, not just its width.
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w;)
            {
                // Streak lengths are 40 to 299 px and alphas are 0.012 to 0.042. The last streak
                // in a row may run past w, and the next row then starts again at x 0.
                const int length = 40 + random.nextInt (260);
                const float alpha = 0.012f + 0.03f * random.nextFloat();
                g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
                g.fillRect (x, y, length, 1);
                x += length;
            }
        }

        // The panel's folded top and bottom edges.
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        // The top two rows are lightened and the bottom two darkened. With h = 217, the dark rows
        // are y 215 and 216.
        g.fillRect (0, 0, w, 1);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (0, 1, w, 1);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (0, h - 2, w, 1);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0, h - 1, w, 1);
    }

    // The angle is measured clockwise from straight up, because screen y grows downwards. Angle 0
    // gives centre + (0, -radius), and pi / 2 gives centre + (radius, 0).
    juce::Point<float> onCircle (Point<float> centre, float radius, float angle)
    {
        return centre + Point<float> (std::sin (angle), -std::cos (angle)) * radius;
    }

    // Eleven ticks along the knob's travel just outside its ring, the end ticks longer.
    void drawGainScale (juce::Graphics& g, Point<float> column)
    {
        // Knob centre is the column origin plus knobOrigin plus half the knob picture's size.
        const auto centre = column + knobOrigin + Point<float> (0.5f, 0.5f) * PictureGeometry::knobSize;
        // The ticks start 3 px outside the knob's ring, so they stay clear of the skirt the knob
        // picture draws.
        const float inner = PictureGeometry::knobRingRadius + 3.0f;
        constexpr int ticks = 11;
        for (int i = 0; i < ticks; ++i)
        {
            // The ticks are evenly spaced in angle. Tick 0 sits at knobStartAngle, tick 10 at
            // knobEndAngle, and tick 5 at their midpoint.
            const float angle = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / (float) (ticks - 1);
            // The two end ticks are longer (4.5 vs 3 px), thicker and in the brighter legend
            // colour, marking the limits of travel.
            const bool end = i == 0 || i == ticks - 1;
            g.setColour (end ? legendColour : dimLegendColour);
            g.drawLine ({ onCircle (centre, inner, angle), onCircle (centre, inner + (end ? 4.5f : 3.0f), angle) },
                        end ? 1.4f : 1.1f);
        }

        // A 40 px box centred on the knob's x, 1 px below the column top.
        ArtKit::drawLegend (g, "GAIN", { centre.x - 20.0f, column.y + 1.0f, 40.0f, 9.0f },
                            ArtKit::legendFont (FrontPanel::legendCaps), legendColour);
    }

    // The readout's window: dark smoked glass let into the panel, with the display's unlit segments.
    void drawDisplayWindow (juce::Graphics& g, Point<float> column)
    {
        // The window holds the two digits and ends just right of the sign glyph's ink.
        const auto readout = column + readoutOrigin;
        // Returns the transform for glyph n: the cell's offset within the readout, passed through
        // SevenSegment::cellToReadout. Cells 0 and 1 are the digits and cell 2 is the sign.
        const auto glyphPlace = [readout] (int n)
        {
            return SevenSegment::cellToReadout (readout + glyphOrigin + Point<float> (glyphPitch * (float) n, 0.0f));
        };
        // The sign glyph's rightmost ink, SevenSegment::signGlyphRight in cell coordinates, is
        // mapped through cell 2's transform and then given 1 px of margin.
        const float right = Point<float> ((float) SevenSegment::signGlyphRight, 0.0f).transformedBy (glyphPlace (2)).x + 1.0f;
        // The window starts 2 px left of the first glyph and ends 3 px below one cell height.
        const auto window = juce::Rectangle<float>::leftTopRightBottom (readout.x + glyphOrigin.x - 2.0f, readout.y, right,
                                                                        readout.y + (float) SevenSegment::cellHeight + 3.0f);

        // Three stacked rounded fills, each painted over the last: a faint light lip shifted half
        // a pixel down-right, a darker border 1 px wider than the glass, then the glass itself.
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.fillRoundedRectangle (window.expanded (1.0f).translated (0.5f, 0.5f), 3.0f);
        g.setColour (juce::Colour (0xFF0A0404));
        g.fillRoundedRectangle (window.expanded (1.0f), 3.0f);
        g.setColour (juce::Colour (0xFF150707));
        g.fillRoundedRectangle (window, 2.0f);

        const juce::Colour unlit (0xFF32100D);
        g.setColour (unlit);
        // The unlit shapes sit under the glyph sheet's lit glyphs, so any segment the readout
        // leaves off still shows faintly.
        for (int n = 0; n < 3; ++n)
            g.fillPath (n < 2 ? SevenSegment::segmentPath (SevenSegment::all) : SevenSegment::signPath (true), glyphPlace (n));

        // Recess shadow along the upper and left inner edges, and a faint reflection on the glass.
        juce::Path inner;
        inner.addRoundedRectangle (window, 2.0f);
        {
            // Restores the clip and fill when the block ends, so the later socket and legends are
            // not clipped to the window.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (inner);
            // The rounded window inside a rectangle 6 px larger, with even-odd winding, makes a
            // frame with the window as its hole. Blurred and shifted down-right by (1, 1.2) inside
            // the window's clip, its shadow lands only along the upper and left inner edges.
            juce::Path outside;
            outside.addRectangle (window.expanded (6.0f));
            outside.addRoundedRectangle (window, 2.0f);
            outside.setUsingNonZeroWinding (false);
            ArtKit::fillBlurred (g, outside, juce::Colours::black.withAlpha (0.8f), 1.2f, { 1.0f, 1.2f });

            // The reflection fades from the window's top-left corner to nothing 30 px to the right
            // at the bottom.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), window.getX(), window.getY(),
                                                     juce::Colours::white.withAlpha (0.0f), window.getX() + 30.0f,
                                                     window.getBottom(), false));
            g.fillRect (window);
        }
    }

    // Legend k is an 18 px box centred over lamp k's LED centre, placed 9 px above the lamps'
    // picture origin.
    void drawInputLegends (juce::Graphics& g, Point<float> column)
    {
        const auto font = ArtKit::legendFont (FrontPanel::smallLegendCaps, true);
        const char* names[] = { "MIC", "LINE", "DI" };
        for (int k = 0; k < 3; ++k)
        {
            const float centre = column.x + inputLampsOrigin.x + inputLampPitch * (float) k + PictureGeometry::ledCentre.x;
            ArtKit::drawLegend (g, names[k], { centre - 9.0f, column.y + inputLampsOrigin.y - 9.0f, 18.0f, 7.5f },
                                font, legendColour);
        }
    }

    // The empty front socket: a combined XLR and jack socket with its latch.
    void drawFrontSocket (juce::Graphics& g, Point<float> column)
    {
        // Socket centre is the point where the plug picture's centre falls, so the plug, when
        // drawn, covers this socket.
        const auto centre = column + connectorOrigin + PictureGeometry::plugCentre;
        // The flange reaches 3.5 px beyond the plug's XLR barrel and the dark hole stops 0.5 px
        // inside it.
        const float flange = PictureGeometry::xlrBarrelRadius + 3.5f;
        const float hole = PictureGeometry::xlrBarrelRadius - 0.5f;

        // The shadow is drawn before the flange so the flange covers all but its offset edge.
        ArtKit::fillBlurred (g, ArtKit::circle (centre, flange), juce::Colours::black.withAlpha (0.6f), 1.2f,
                             ArtKit::shadowOffset (1.2f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3A3C41), centre.x - flange, centre.y - flange,
                                                 juce::Colour (0xFF111214), centre.x + flange, centre.y + flange, false));
        g.fillPath (ArtKit::circle (centre, flange));

        // Latch tab at the top of the flange.
        g.setColour (juce::Colour (0xFF4A4D53));
        g.fillRoundedRectangle (centre.x - 4.0f, centre.y - flange + 0.5f, 8.0f, 3.0f, 1.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF030303), centre.x - hole, centre.y - hole,
                                                 juce::Colour (0xFF232427), centre.x + hole, centre.y + hole, false));
        g.fillPath (ArtKit::circle (centre, hole));

        // Three XLR contact holes round the jack opening.
        for (const float angle : { -2.2f, 2.2f, juce::MathConstants<float>::pi })
        {
            const auto pin = onCircle (centre, 10.5f, angle);
            g.setColour (juce::Colour (0xFF6B6E74));
            g.fillPath (ArtKit::circle (pin, 2.0f));
            g.setColour (juce::Colours::black);
            g.fillPath (ArtKit::circle (pin, 1.3f));
        }

        // A 5 px light metal ring around a 3.5 px black opening.
        const float jack = 5.0f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6F7278), centre.x - jack, centre.y - jack,
                                                 juce::Colour (0xFFC9CCD2), centre.x + jack, centre.y + jack, false));
        g.fillPath (ArtKit::circle (centre, jack));
        g.setColour (juce::Colours::black);
        g.fillPath (ArtKit::circle (centre, jack - 1.5f));

        g.setColour (juce::Colours::white.withAlpha (0.25f));
        // A thin highlight half a pixel inside the flange's edge, drawn last so it lies over the
        // flange's gradient.
        g.drawEllipse (centre.x - flange + 0.5f, centre.y - flange + 0.5f, 2.0f * flange - 1.0f, 2.0f * flange - 1.0f, 0.8f);
    }

    // Legends printed to the right of a column of three buttons, read from the side; a legend that
    // would come near its neighbour is narrowed.
    void drawButtonLegends (juce::Graphics& g, Point<float> column, float buttonX, const float (&tops)[3],
                            std::initializer_list<juce::String> names)
    {
        const auto font = ArtKit::legendFont (FrontPanel::legendCaps, true);
        // All three legends share one x, 4.5 px past the right edge of the button cap.
        const float x = column.x + buttonX + PictureGeometry::cap.getRight() + 4.5f;
        // A legend may run at most 3 px less than the cap's height, since it is read along the
        // button's side.
        const float longest = PictureGeometry::cap.getHeight() - 3.0f;
        // The names are walked in step with the tops, so the list gives one name per button, top
        // button first.
        auto name = names.begin();
        for (const float top : tops)
        {
            const float length = font.getStringWidthFloat (*name);
            // Each legend is centred on its button cap's vertical centre. The scale is min(1,
            // longest / length): with longest at 20 px, a 30 px legend is squeezed to 0.667 of its
            // width, and anything of 20 px or less keeps its width.
            ArtKit::drawVerticalLegend (g, *name, { x, column.y + top + PictureGeometry::cap.getCentreY() },
                                        font.withHorizontalScale (std::min (1.0f, longest / length)), legendColour);
            ++name;
        }
    }

    void drawChannel (juce::Graphics& g, int channel)
    {
        // Every part of the channel is placed relative to this column origin; y is always 0.
        const Point<float> column (channelPitch * (float) channel, 0.0f);

        drawGainScale (g, column);
        // Names pair in order with upperButtonTops and lowerButtonTops.
        drawButtonLegends (g, column, upperButtonX, upperButtonTops, { "48V", "PAD", "LO-Z" });
        drawButtonLegends (g, column, lowerButtonX, lowerButtonTops,
                           { juce::String::fromUTF8 ("\xc3\x98/INPUT"), "FRONT", "FILTER" });

        // The SIG legend goes 1 px below the signal lamp's bezel, centred on its LED.
        const auto signalLamp = column + signalLampOrigin + PictureGeometry::ledCentre;
        ArtKit::drawLegend (g, "SIG", { signalLamp.x - 9.0f, signalLamp.y + PictureGeometry::ledBezelRadius + 1.0f, 18.0f, 7.5f },
                            ArtKit::legendFont (FrontPanel::legendCaps, true), dimLegendColour);

        // The window, lamp legends and socket are drawn after the legends above; none of them
        // overlaps another.
        drawDisplayWindow (g, column);
        drawInputLegends (g, column);
        drawFrontSocket (g, column);

        // The channel number, counted from 1, sits in a fixed 24 px box at y 188, just right of
        // the readout's left edge.
        ArtKit::drawLegend (g, juce::String (channel + 1), { column.x + readoutOrigin.x + 1.0f, 188.0f, 22.0f, 24.0f },
                            ArtKit::legendFont (14.0f), legendColour);
    }

    // The rack ear left of the first channel: two screws and the maker's name.
    void drawRackEar (juce::Graphics& g, int h)
    {
        // The screws are 17 px in from the left and from the top and bottom edges.
        FrontPanel::drawScrew (g, { 17.0f, 17.0f });
        FrontPanel::drawScrew (g, { 17.0f, (float) h - 17.0f });

        // Both vertical legends are centred on x 40, one below and one above the panel's vertical
        // middle.
        const auto centre = Point<float> (40.0f, 0.5f * (float) h);
        ArtKit::drawVerticalLegend (g, "TARN", centre.translated (0.0f, 38.0f), ArtKit::legendFont (11.0f), legendColour);
        ArtKit::drawVerticalLegend (g, "2260 ZAR", centre.translated (0.0f, -26.0f), ArtKit::legendFont (6.0f),
                                    dimLegendColour);
    }

    void drawBackground (juce::Graphics& g, int w, int h)
    {
        // The metal goes first because everything else paints over it. The master section is drawn
        // last, starting at x 1000.
        drawAnodisedMetal (g, w, h);
        drawRackEar (g, h);

        for (int c = 0; c < channelCount; ++c)
            drawChannel (g, c);

        FrontPanel::drawMasterSection (g, masterLeft, h);
    }
}

namespace FrontPanel
{
    // Shadow first, then the shaded disc, then the recess, then a dark rim over the disc's edge.
    void drawScrew (juce::Graphics& g, juce::Point<float> centre)
    {
        constexpr float radius = 5.5f;
        ArtKit::fillBlurred (g, ArtKit::circle (centre, radius), juce::Colours::black.withAlpha (0.55f), 1.0f,
                             ArtKit::shadowOffset (1.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFB8BBC1), centre.x - radius, centre.y - radius,
                                                 juce::Colour (0xFF45474C), centre.x + radius, centre.y + radius, false));
        g.fillPath (ArtKit::circle (centre, radius));

        // Cross recess, in shade on its upper-left walls.
        juce::Path recess;
        recess.addRectangle (centre.x - 3.5f, centre.y - 0.8f, 7.0f, 1.6f);
        recess.addRectangle (centre.x - 0.8f, centre.y - 3.5f, 1.6f, 7.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // A light copy of the cross shifted (0.5, 0.5) is covered by the dark cross, leaving only
        // a light sliver on its lower-right edges.
        g.fillPath (recess, juce::AffineTransform::translation (0.5f, 0.5f));
        g.setColour (juce::Colour (0xFF1A1B1E));
        g.fillPath (recess);

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, 0.8f);
    }
}

// One picture, 1184 x 217 px, wide enough for the eight channels and the master section that
// starts at x 1000.
std::vector<Picture> frontPanelPictures()
{
    return { { "ZAR.png", 1184, 217, drawBackground } };
}
