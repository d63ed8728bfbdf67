// Application icons: a tile of the dark anodised front with the product's red gain knob. The plain
// icon keeps to the knob and its scale, so it still reads when shrunk to a task-bar size; the large one
// adds a lit signal LED and the maker's name.

#include "Art.h"
#include "ArtKit.h"
#include "PictureGeometry.h"

namespace
{
    // These values match the knob travel in FrontPanelArt.cpp, so the icon's ticks line up with
    // the panel's only while the two copies agree.
    constexpr float knobStartAngle = 3.7524579f, knobEndAngle = 8.8139124f;

    // For a 256 px icon, the tile is 232 x 232 at (12, 9). It is raised 3 px so its shadow, offset
    // 5 px, stays inside the picture. The tile is returned so the callers can place the knob in
    // it.
    juce::Rectangle<float> drawTile (juce::Graphics& g, int w, int h)
    {
        const auto tile = juce::Rectangle<float> ((float) w, (float) h).reduced (12.0f).translated (0.0f, -3.0f);
        juce::Path outline;
        outline.addRoundedRectangle (tile, 46.0f);

        // The shadow goes before the tile fill, which then covers all but its offset rim.
        ArtKit::fillBlurred (g, outline, juce::Colours::black.withAlpha (0.6f), 4.0f, ArtKit::shadowOffset (5.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF41444B), tile.getX(), tile.getY(),
                                                 juce::Colour (0xFF1B1C20), tile.getRight(), tile.getBottom(), false));
        g.fillPath (outline);

        // Brushed grain, clipped to the tile.
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);
            // One full-width stripe per row, clipped to the rounded outline. The fixed seed
            // repeats the same grain on every run.
            juce::Random random (256);
            for (int y = (int) tile.getY(); y < (int) tile.getBottom(); ++y)
            {
                g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black)
                                 .withAlpha (0.02f + 0.03f * random.nextFloat()));
                g.fillRect (tile.getX(), (float) y, tile.getWidth(), 1.0f);
            }
        }

        // The rim is stroked last, lit at the top-left corner and dark at the bottom-right.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), tile.getX(), tile.getY(),
                                                 juce::Colours::black.withAlpha (0.5f), tile.getRight(), tile.getBottom(), false));
        g.strokePath (outline, juce::PathStrokeType (2.0f));
        return tile;
    }

    // The knob at the given scale about the centre, with its scale of ticks.
    void drawKnobWithScale (juce::Graphics& g, juce::Point<float> centre, float scale, float proportion)
    {
        // The tick radius scales with the knob, so the ticks keep their place outside the ring at
        // any scale.
        const float inner = (PictureGeometry::knobRingRadius + 3.5f) * scale;
        constexpr int ticks = 11;
        for (int i = 0; i < ticks; ++i)
        {
            const float angle = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / (float) (ticks - 1);
            const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
            g.setColour (juce::Colour (0xFFDADCE0));
            g.drawLine ({ centre + direction * inner, centre + direction * (inner + 3.5f * scale) }, 1.1f * scale);
        }

        // The transform moves the knob picture's centre to the origin, scales it, then moves it to
        // centre. The composed knob is drawn knobSize * scale wide, centred there; the saved state
        // removes the transform when the method returns.
        juce::Graphics::ScopedSaveState state (g);
        const float half = 0.5f * PictureGeometry::knobSize;
        g.addTransform (juce::AffineTransform::translation (-half, -half).scaled (scale).translated (centre));
        // A proportion of 0.7 turns the pointer 70% of the way from knobStartAngle to
        // knobEndAngle.
        drawComposedKnob (g, knobStartAngle + (knobEndAngle - knobStartAngle) * proportion);
    }

    void drawIcon (juce::Graphics& g, int w, int h)
    {
        const auto tile = drawTile (g, w, h);
        drawKnobWithScale (g, tile.getCentre(), 2.35f, 0.7f);
    }

    void drawLargeIcon (juce::Graphics& g, int w, int h)
    {
        const auto tile = drawTile (g, w, h);
        // The large icon's knob is smaller and 12 px lower, leaving room for the LED at the top
        // right and the name at the top left.
        drawKnobWithScale (g, tile.getCentre().translated (0.0f, 12.0f), 1.95f, 0.7f);
        drawLed (g, { tile.getRight() - 40.0f, tile.getY() + 36.0f }, 8.0f, juce::Colour (0xFF2BE85A), true);
        ArtKit::drawLegend (g, "TARN", { tile.getX() + 24.0f, tile.getY() + 24.0f, 100.0f, 24.0f },
                            ArtKit::legendFont (16.0f), juce::Colour (0xFFDADCE0), juce::Justification::centredLeft);
    }
}

std::vector<Picture> iconPictures()
{
    // Both icons are 256 x 256 px and share drawTile.
    return { { "TarnIcon.png", 256, 256, drawIcon },
             { "TarnIconLarge.png", 256, 256, drawLargeIcon } };
}
