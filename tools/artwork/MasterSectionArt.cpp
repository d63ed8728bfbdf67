// The master section's printing on the background: its plate, the legends beside its buttons and under
// its LED rows, the headphone routing and source legends, and the maker's badge in the free column.

#include "ArtKit.h"
#include "FrontPanel.h"
#include "PictureGeometry.h"

#include <vector>

namespace
{
    using juce::Point;
    using FrontPanel::dimLegendColour;
    using FrontPanel::legendColour;

    // Where the master section puts its controls, relative to its panel.
    const Point<float> powerButton (35.0f, 8.0f);
    const Point<float> lockActionButton (23.0f, 84.0f);
    const Point<float> setActionButton (54.0f, 84.0f);
    const Point<float> monoButton (1.0f, 118.0f);
    const Point<float> headphoneButton (65.0f, 162.0f);
    const Point<float> sampleRateLamps (2.0f, 40.0f);
    const Point<float> statusLamps (2.0f, 62.0f);
    // The same 17-px pitch places the label centres and sets where the sample-rate legends start
    // to the right of the row.
    constexpr float lampPitch = 17.0f;
    const Point<float> routingLamps (30.0f, 118.0f);
    // These pitches only place the ROUTING legend: three columns across, plus 2 px, and half a row
    // down from the first LED centre.
    constexpr float routingColumnPitch = 16.0f, routingRowPitch = 21.0f;

    void drawPlate (juce::Graphics& g, juce::Rectangle<float> plate)
    {
        // A translucent black fill, then a dark outline reduced by 0.5 px so that the 1-px stroke
        // stays inside the plate, then a faint white outline 1 px down and right of it.
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRoundedRectangle (plate, 5.0f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (plate.reduced (0.5f).translated (1.0f, 1.0f), 5.0f, 1.0f);
    }

    // Labels under a row of 17-px lamps, one per lamp, each centred on its lamp unless that would bring
    // it closer than 3 px to its neighbour; then both give way.
    void drawLampLabels (juce::Graphics& g, Point<float> lamps, const juce::StringArray& labels,
                         const juce::Font& font, juce::Colour colour)
    {
        std::vector<float> centres, widths;
        for (int i = 0; i < labels.size(); ++i)
        {
            // Each centre is the row's x plus the LED centre plus one pitch per lamp; the
            // sample-rate row at x 2 gives 9.5, 26.5, 43.5 and so on.
            centres.push_back (lamps.x + PictureGeometry::ledCentre.x + lampPitch * (float) i);
            widths.push_back (font.getStringWidthFloat (labels[i]));
        }

        constexpr float minimumGap = 3.0f;
        for (size_t i = 1; i < centres.size(); ++i)
        {
            // The right edge of the left label plus the gap, less the left edge of the right
            // label. Two 20-px labels at 9.5 and 26.5 give 9.5 + 10 + 3 - 16.5 = 6, so each moves
            // 3 px away from the other.
            const float overlap = centres[i - 1] + 0.5f * widths[i - 1] + minimumGap - (centres[i] - 0.5f * widths[i]);
            // An empty label has no width and so never pushes its neighbours. The pass runs left
            // to right once: a label moved right is then checked against the next one, but pairs
            // already passed are not checked again.
            if (overlap > 0.0f && widths[i - 1] > 0.0f && widths[i] > 0.0f)
            {
                centres[i - 1] -= 0.5f * overlap;
                centres[i] += 0.5f * overlap;
            }
        }

        // Labels start 0.8 px below the LED bezel: for the sample-rate row at y 40 that is 40 +
        // 7.5 + 6.6 + 0.8 = 54.9.
        const float top = lamps.y + PictureGeometry::ledCentre.y + PictureGeometry::ledBezelRadius + 0.8f;
        for (size_t i = 0; i < centres.size(); ++i)
            ArtKit::drawLegend (g, labels[(int) i], { centres[i] - 15.0f, top, 30.0f, 7.0f }, font, colour);
    }

    // A small closed padlock, for the unit-lock lamp.
    void drawPadlock (juce::Graphics& g, Point<float> centre, juce::Colour colour)
    {
        g.setColour (colour);
        juce::Path shackle;
        // From -halfPi to halfPi the arc runs over the top, from the left side to the right,
        // forming the shackle's curve above the body.
        shackle.addCentredArc (centre.x, centre.y - 1.5f, 2.2f, 2.4f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        shackle.lineTo (centre.x + 2.2f, centre.y);
        shackle.startNewSubPath (centre.x - 2.2f, centre.y);
        shackle.lineTo (centre.x - 2.2f, centre.y - 1.5f);
        g.strokePath (shackle, juce::PathStrokeType (1.1f));
        // The body runs from 0.5 px above the centre to 4 px below it, covering the ends of both
        // legs.
        g.fillRoundedRectangle (centre.x - 3.5f, centre.y - 0.5f, 7.0f, 4.5f, 0.8f);
    }

    // Headphones: a headband over two ear cups.
    void drawHeadphones (juce::Graphics& g, Point<float> centre, juce::Colour colour)
    {
        g.setColour (colour);
        juce::Path band;
        // The headband is the top half of an ellipse whose ends, 5.5 px either side of the centre,
        // fall inside the ear cups.
        band.addCentredArc (centre.x, centre.y + 1.0f, 5.5f, 6.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::halfPi, true);
        g.strokePath (band, juce::PathStrokeType (1.3f));
        g.fillRoundedRectangle (centre.x - 7.0f, centre.y + 0.5f, 3.5f, 6.0f, 1.2f);
        g.fillRoundedRectangle (centre.x + 3.5f, centre.y + 0.5f, 3.5f, 6.0f, 1.2f);
    }

    void drawBadge (juce::Graphics& g, juce::Rectangle<float> area)
    {
        ArtKit::drawLegend (g, "TARN", area.removeFromTop (24.0f), ArtKit::legendFont (14.0f), legendColour);
        g.setColour (juce::Colour (0xFFE0281C));
        // Each removeFromTop takes a strip off the top of the area, so the rows stack downward;
        // this strip is 3 px tall and, inset by 12 and 1, leaves a 1-px bar.
        g.fillRect (area.removeFromTop (3.0f).reduced (12.0f, 1.0f));
        ArtKit::drawLegend (g, "2260 ZAR", area.removeFromTop (14.0f), ArtKit::legendFont (7.0f), dimLegendColour);
        ArtKit::drawLegend (g, "MIC PREAMP", area.removeFromTop (10.0f), ArtKit::legendFont (FrontPanel::smallLegendCaps, true), dimLegendColour);
    }
}

namespace FrontPanel
{
    // Everything below is drawn in panel coordinates, since the origin is moved to the section's
    // left edge inside a saved state that is restored on return; the fraction of left is dropped.
    void drawMasterSection (juce::Graphics& g, float left, int height)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ (int) left, 0 });

        // The plate is inset 3 px on every side, so it spans x 3 to 181.
        drawPlate (g, { 3.0f, 3.0f, 178.0f, (float) height - 6.0f });
        drawScrew (g, { 170.0f, 15.0f });
        drawScrew (g, { 170.0f, (float) height - 15.0f });

        const auto font = ArtKit::legendFont (FrontPanel::legendCaps, true);
        const auto& cap = PictureGeometry::cap;

        // Starts 4 px right of the cap at x 35 + 28 + 4 = 67, in a 9-px box centred on the cap's
        // middle at y 23.5.
        ArtKit::drawLegend (g, "POWER", { powerButton.x + cap.getRight() + 4.0f, powerButton.y + cap.getCentreY() - 4.5f, 40.0f, 9.0f },
                            ArtKit::legendFont (FrontPanel::legendCaps), legendColour, juce::Justification::centredLeft);

        // Sample rates under their lamps, the sync, USB, Dante, ADAT, unit-lock and connection lamps
        // likewise.
        drawLampLabels (g, sampleRateLamps, { "44.1", "48", "88.2", "96", "176", "192" }, font, legendColour);
        // Just past the sixth lamp: 2 + 6 × 17 + 2 = 106.
        const float rowRight = sampleRateLamps.x + 6.0f * lampPitch + 2.0f;
        ArtKit::drawLegend (g, "SAMPLE RATE", { rowRight, sampleRateLamps.y + 4.0f, 70.0f, 7.0f }, font, dimLegendColour,
                            juce::Justification::centredLeft);
        ArtKit::drawLegend (g, "kHz", { rowRight, sampleRateLamps.y + 15.3f, 30.0f, 7.0f }, font, dimLegendColour,
                            juce::Justification::centredLeft);

        // The empty fifth label leaves lamp 4 without text, and the padlock is drawn under that
        // lamp instead.
        drawLampLabels (g, statusLamps, { "SYNC", "USB", "DANTE", "ADAT", "", "LINK" },
                        ArtKit::legendFont (FrontPanel::smallLegendCaps, true), legendColour);
        // The padlock's centre is at x 2 + 68 + 7.5 = 77.5 and 4 px below the bezel at y 80.1.
        drawPadlock (g, statusLamps + Point<float> (4.0f * lampPitch + PictureGeometry::ledCentre.x,
                                                    PictureGeometry::ledCentre.y + PictureGeometry::ledBezelRadius + 4.0f),
                     legendColour);

        // The rack actions: lock beside the blue button, set beside the red (or yellow) one.
        ArtKit::drawLegend (g, "LOCK", { 0.0f, lockActionButton.y + cap.getCentreY() - 4.0f, lockActionButton.x + cap.getX() - 2.0f, 8.0f },
                            font, legendColour, juce::Justification::centredRight);
        // Starts 3 px right of the cap at x 54 + 28 + 3 = 85.
        ArtKit::drawLegend (g, "SET", { setActionButton.x + cap.getRight() + 3.0f, setActionButton.y + cap.getCentreY() - 4.0f, 30.0f, 8.0f },
                            font, legendColour, juce::Justification::centredLeft);

        // As wide as the cap and 2.5 px below it: x 4 to 29, starting at y 148.5.
        ArtKit::drawLegend (g, "MONO", { monoButton.x + cap.getX(), monoButton.y + cap.getBottom() + 2.5f, cap.getWidth(), 7.0f },
                            font, legendColour);

        // Headphones: the routing lamps and the source button.
        ArtKit::drawLegend (g, "ROUTING", { routingLamps.x + 3.0f * routingColumnPitch + 2.0f,
                                            routingLamps.y + PictureGeometry::ledCentre.y + 0.5f * routingRowPitch - 3.5f, 40.0f, 7.0f },
                            font, dimLegendColour, juce::Justification::centredLeft);

        const auto ringCentre = headphoneButton + PictureGeometry::ringCentre;
        // The ring centre is (87, 184), so the text ends at 87 - 18.5 - 3 = 65.5, 3 px clear of
        // the ring.
        const float sourceRight = ringCentre.x - PictureGeometry::ringRadius - 3.0f;
        ArtKit::drawLegend (g, "SOURCE", { sourceRight - 34.0f, ringCentre.y - 3.5f, 34.0f, 7.0f }, font, legendColour,
                            juce::Justification::centredRight);
        // The headphones are centred at x 23.5 and reach 7 px either side, ending at 30.5, just
        // left of the SOURCE box at 31.5.
        drawHeadphones (g, { sourceRight - 42.0f, ringCentre.y - 3.5f }, legendColour);

        // The badge uses x 112 to 178 and y 88 to 148; its rows take 51 of those 60 px.
        drawBadge (g, { 112.0f, 88.0f, 66.0f, 60.0f });
    }
}
