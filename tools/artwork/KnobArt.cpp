// The gain knob's four layers, each 76 x 76 about the same centre: a grey ring (the skirt), the dark red
// cap with its drop shadow, the pointer (a long red mark at the top, pointing up at rotation 0, and a
// short one at the bottom, on a faint ring) and the pointer's cast shadow, a soft dark vertical bar
// through the point 6 px right of and 5 px below the centre, which the knob rotates about that point.

#include "Art.h"
#include "ArtKit.h"
#include "PictureGeometry.h"

namespace
{
    using juce::Colour;

    // Every layer is drawn about this one centre, so the four pictures stack exactly.
    const juce::Point<float> centre (0.5f * PictureGeometry::knobSize, 0.5f * PictureGeometry::knobSize);
    // The skirt uses the same ring radius as the gain scales, so their ticks sit just outside the
    // skirt.
    constexpr float skirtRadius = PictureGeometry::knobRingRadius;
    constexpr float capRadius = 23.0f;
    const Colour pointerRed (0xFFFF3A26);

    void drawBase (juce::Graphics& g, int, int)
    {
        const auto skirt = ArtKit::circle (centre, skirtRadius);
        ArtKit::fillBlurred (g, skirt, juce::Colours::black.withAlpha (0.65f), 1.4f, ArtKit::shadowOffset (2.0f));

        const Colour metal (0xFF9A9DA3);
        g.setGradientFill (juce::ColourGradient (metal.brighter (0.3f), centre.x - skirtRadius, centre.y - skirtRadius,
                                                 metal.darker (0.75f), centre.x + skirtRadius, centre.y + skirtRadius, false));
        g.fillPath (skirt);

        // Brushed in circles: fine rings of random shade, the same on every run.
        juce::Random random (76);
        // Rings run outwards from 22 px in 0.7 px steps until they reach skirtRadius - 1. The cap,
        // of radius 23, covers the innermost ring.
        for (float r = capRadius - 1.0f; r < skirtRadius - 1.0f; r += 0.7f)
        {
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black)
                             .withAlpha (0.03f + 0.05f * random.nextFloat()));
            g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.6f);
        }

        // Bevelled outer edge: bright where it faces the light, dark on the far side.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.6f), centre.x - skirtRadius, centre.y - skirtRadius,
                                                 juce::Colours::black.withAlpha (0.5f), centre.x + skirtRadius * 0.6f,
                                                 centre.y + skirtRadius * 0.6f, false));
        // A highlight ring 1.5 px inside the edge, then a dark outline 0.5 px inside it.
        g.drawEllipse (centre.x - skirtRadius + 1.5f, centre.y - skirtRadius + 1.5f,
                       2.0f * skirtRadius - 3.0f, 2.0f * skirtRadius - 3.0f, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        g.drawEllipse (centre.x - skirtRadius + 0.5f, centre.y - skirtRadius + 0.5f,
                       2.0f * skirtRadius - 1.0f, 2.0f * skirtRadius - 1.0f, 1.0f);
    }

    void drawCap (juce::Graphics& g, int, int)
    {
        const auto cap = ArtKit::circle (centre, capRadius);
        ArtKit::fillBlurred (g, cap, juce::Colours::black.withAlpha (0.75f), 2.0f, ArtKit::shadowOffset (3.0f));

        // Side wall, then the slightly domed top.
        const Colour red (0xFF7C1610);
        g.setGradientFill (juce::ColourGradient (red.brighter (0.5f), centre.x - capRadius, centre.y - capRadius,
                                                 red.darker (1.3f), centre.x + capRadius, centre.y + capRadius, false));
        g.fillPath (cap);

        // The domed top is 2.5 px smaller than the cap. Its radial gradient is centred up-left of
        // the knob centre, so the brightest part faces the light.
        const float top = capRadius - 2.5f;
        juce::ColourGradient dome (red.brighter (0.55f), centre.x - 0.45f * top, centre.y - 0.45f * top,
                                   red.darker (0.6f), centre.x + top, centre.y + top, true);
        // A plain red stop at the halfway point keeps the dome mostly at its base colour.
        dome.addColour (0.5, red);
        g.setGradientFill (dome);
        g.fillPath (ArtKit::circle (centre, top));

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), centre.x - top, centre.y - top,
                                                 juce::Colours::black.withAlpha (0.4f), centre.x + top * 0.7f, centre.y + top * 0.7f, false));
        g.drawEllipse (centre.x - top, centre.y - top, 2.0f * top, 2.0f * top, 1.0f);

        // Gloss of the dome.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.32f), centre.x - 9.0f, centre.y - 13.0f,
                                                 juce::Colours::white.withAlpha (0.0f), centre.x - 2.0f, centre.y - 2.0f, false));
        // The gloss ellipse lies up-left of the centre and fades to nothing towards the centre.
        g.fillEllipse (centre.x - 15.0f, centre.y - 16.0f, 18.0f, 13.0f);

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (centre.x - capRadius + 0.5f, centre.y - capRadius + 0.5f,
                       2.0f * capRadius - 1.0f, 2.0f * capRadius - 1.0f, 1.0f);
    }

    // A darker outline 0.5 px larger, the red body, then a 0.8 px white highlight down the mark's
    // left edge.
    void drawMark (juce::Graphics& g, float x, float top, float bottom, float width)
    {
        const juce::Rectangle<float> mark (x - 0.5f * width, top, width, bottom - top);
        g.setColour (pointerRed.darker (0.8f));
        g.fillRoundedRectangle (mark.expanded (0.5f), 1.0f);
        g.setColour (pointerRed);
        g.fillRoundedRectangle (mark, 0.8f);
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.fillRect (mark.withWidth (0.8f));
    }

    void drawPointer (juce::Graphics& g, int, int)
    {
        // The faint ring lies halfway between the cap's edge and the skirt's edge.
        const float ring = 0.5f * (capRadius + skirtRadius);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawEllipse (centre.x - ring, centre.y - ring, 2.0f * ring, 2.0f * ring, 0.8f);

        // The long 3 px mark runs from 2 px inside the skirt's top edge to just above the cap. The
        // short 2 px mark mirrors it below the cap.
        drawMark (g, centre.x, centre.y - skirtRadius + 2.0f, centre.y - capRadius + 0.5f, 3.0f);
        drawMark (g, centre.x, centre.y + capRadius + 1.5f, centre.y + skirtRadius - 2.5f, 2.0f);
    }

    void drawPointerShadow (juce::Graphics& g, int w, int h)
    {
        // The bar is centred on the same point that drawComposedKnob rotates the shadow about, so
        // it turns about its own middle.
        const juce::Point<float> pivot (0.5f * (float) w + 6.0f, 0.5f * (float) h + 5.0f);
        juce::Path bar;
        // A vertical bar 4 px wide, spanning the skirt's diameter less 4 px.
        bar.addRoundedRectangle (pivot.x - 2.0f, pivot.y - skirtRadius + 2.0f, 4.0f, 2.0f * skirtRadius - 4.0f, 2.0f);
        ArtKit::fillBlurred (g, bar, juce::Colours::black.withAlpha (0.75f), 1.3f);
    }
}

// Draws the four layers in the order skirt, shadow, cap, pointer, so the cap hides the middle of
// the shadow bar. The shadow turns about a point 6 px right of and 5 px below the centre, while
// the pointer turns about the centre itself. At angle 0 the pointer points straight up.
void drawComposedKnob (juce::Graphics& g, float angle)
{
    const int size = (int) PictureGeometry::knobSize;
    drawBase (g, size, size);
    {
        // The saved state keeps the shadow's rotation from applying to the cap.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (angle, 0.5f * (float) size + 6.0f, 0.5f * (float) size + 5.0f));
        drawPointerShadow (g, size, size);
    }
    drawCap (g, size, size);
    // The pointer's rotation ends when the method returns and this saved state is restored.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (angle, 0.5f * (float) size, 0.5f * (float) size));
    drawPointer (g, size, size);
}

// The same four layers as separate pictures. Here the shadow comes last, whereas drawComposedKnob
// draws it before the cap.
std::vector<Picture> knobPictures()
{
    const int size = (int) PictureGeometry::knobSize;
    return { { "Trad_Base.png", size, size, drawBase },
             { "Trad_Main.png", size, size, drawCap },
             { "Trad_Pointer.png", size, size, drawPointer },
             { "Trad_shadow.png", size, size, drawPointerShadow } };
}
