// Plugs in the channel's front socket, seen from the front, with their cables hanging down: XLR plugs
// with a green or a red cable and a smaller jack plug with a yellow cable. The plug's centre sits at
// plugCentre, over the empty socket printed on the background. Also the fully transparent pictures.

#include "Art.h"
#include "ArtKit.h"
#include "PictureGeometry.h"

namespace
{
    using juce::Colour;

    // The centre line of a cable from the plug's centre down past the bottom edge, swinging
    // slightly to the right as it hangs.
    juce::Path cableCentreLine (juce::Point<float> from, float bottom)
    {
        juce::Path line;
        line.startNewSubPath (from);
        line.cubicTo (from.x, from.y + 22.0f, from.x + 4.0f, from.y + 34.0f, from.x + 3.0f, bottom + 2.0f);
        return line;
    }

    void drawCable (juce::Graphics& g, juce::Point<float> from, float width, Colour colour, int height)
    {
        const auto centreLine = cableCentreLine (from, (float) height);
        juce::Path cable;
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
            .createStrokedPath (cable, centreLine);

        ArtKit::fillBlurred (g, cable, juce::Colours::black.withAlpha (0.6f), 2.5f, ArtKit::shadowOffset (5.0f));

        // Round in section: lit on its left side, dark on its right. The cable barely leaves the
        // vertical, so a horizontal gradient follows it closely enough.
        const float left = from.x - 0.5f * width;
        juce::ColourGradient shading (colour.darker (0.6f), left, 0.0f, colour.darker (1.4f), left + width + 3.0f, 0.0f, false);
        shading.addColour (0.3, colour.brighter (0.25f));
        shading.addColour (0.55, colour);
        g.setGradientFill (shading);
        g.fillPath (cable);

        // Where it leaves the plug it still points at the viewer: a rounded end in shade.
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.1f), from.x - width * 0.5f, from.y - width * 0.5f,
                                                 colour.darker (0.7f), from.x + width * 0.5f, from.y + width * 0.5f, false));
        g.fillPath (ArtKit::circle (from, 0.5f * width));
    }

    void drawMetalRing (juce::Graphics& g, juce::Point<float> centre, float outer, float inner, Colour metal)
    {
        juce::Path ring = ArtKit::circle (centre, outer);
        ring.addPath (ArtKit::circle (centre, inner));
        ring.setUsingNonZeroWinding (false);

        g.setGradientFill (juce::ColourGradient (metal.brighter (0.45f), centre.x - outer, centre.y - outer,
                                                 metal.darker (0.9f), centre.x + outer, centre.y + outer, false));
        g.fillPath (ring);

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (centre.x - outer + 0.5f, centre.y - outer + 0.5f, 2.0f * outer - 1.0f, 2.0f * outer - 1.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawEllipse (centre.x - outer + 1.5f, centre.y - outer + 1.5f, 2.0f * outer - 3.0f, 2.0f * outer - 3.0f, 0.8f);
    }

    // Strain-relief boot: ribbed rubber narrowing towards the cable.
    void drawBoot (juce::Graphics& g, juce::Point<float> centre, float radius, float cableRadius, Colour colour)
    {
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.2f), centre.x - radius, centre.y - radius,
                                                 colour.darker (1.2f), centre.x + radius, centre.y + radius, false));
        g.fillPath (ArtKit::circle (centre, radius));

        for (float r = radius - 2.0f; r > cableRadius + 0.5f; r -= 2.2f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.9f);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawEllipse (centre.x - r + 0.6f, centre.y - r + 0.6f, 2.0f * r - 0.6f, 2.0f * r - 0.6f, 0.6f);
        }
    }

    void drawXlrPlug (juce::Graphics& g, Colour cable, int height)
    {
        const auto centre = PictureGeometry::plugCentre;
        const float barrel = PictureGeometry::xlrBarrelRadius;

        ArtKit::fillBlurred (g, ArtKit::circle (centre, barrel), juce::Colours::black.withAlpha (0.7f), 2.5f,
                             ArtKit::shadowOffset (4.0f));
        drawMetalRing (g, centre, barrel, barrel - 4.5f, Colour (0xFF9DA1A8));
        drawBoot (g, centre, barrel - 4.5f, 5.0f, cable.darker (0.35f));
        drawCable (g, centre, 10.0f, cable, height);
    }

    void drawJackPlug (juce::Graphics& g, Colour cable, int height)
    {
        const auto centre = PictureGeometry::plugCentre;
        const float barrel = PictureGeometry::jackBarrelRadius;

        ArtKit::fillBlurred (g, ArtKit::circle (centre, barrel), juce::Colours::black.withAlpha (0.7f), 2.0f,
                             ArtKit::shadowOffset (4.0f));
        drawMetalRing (g, centre, barrel, barrel - 3.0f, Colour (0xFFB8BBC0));
        drawBoot (g, centre, barrel - 3.0f, 4.0f, cable.darker (0.2f));
        drawCable (g, centre, 8.0f, cable, height);
    }

    void leaveTransparent (juce::Graphics&, int, int) {}
}

std::vector<Picture> connectorPictures()
{
    return { { "XLR.png", 60, 86, [] (auto& g, int, int h) { drawXlrPlug (g, Colour (0xFF23B04A), h); } },
             { "XLRred.png", 60, 86, [] (auto& g, int, int h) { drawXlrPlug (g, Colour (0xFFD2261C), h); } },
             { "Jack.png", 60, 86, [] (auto& g, int, int h) { drawJackPlug (g, Colour (0xFFF2C21B), h); } },
             { "Disconnect.png", 62, 86, leaveTransparent },
             { "KB_Blank.png", 26, 23, leaveTransparent } };
}
