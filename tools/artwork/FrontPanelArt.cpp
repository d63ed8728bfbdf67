// The front-panel background: a dark anodised rack front with eight channel columns on a 116-pixel
// pitch and printed legends beside the controls of the channel strips.

#include "Art.h"

namespace
{
    constexpr int channelPitch = 116;
    const juce::Colour legendColour (0xFFD8D9DB);
    const juce::Colour dimLegendColour (0xFF9A9CA2);

    void drawBrushedMetal (juce::Graphics& g, int w, int h)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF303238), 0.0f, 0.0f,
                                                 juce::Colour (0xFF1C1D21), 0.0f, (float) h, false));
        g.fillAll();

        // Fine horizontal grain with a fixed seed, so the picture is the same on every run.
        juce::Random random (2260);
        for (int y = 0; y < h; ++y)
        {
            const float alpha = 0.02f + 0.04f * random.nextFloat();
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            g.drawHorizontalLine (y, 0.0f, (float) w);
        }

        // Chamfered top and bottom edges catching light from above.
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawHorizontalLine (0, 0.0f, (float) w);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawHorizontalLine (h - 1, 0.0f, (float) w);
    }

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float size,
                   juce::Colour colour, juce::Justification justification = juce::Justification::centred)
    {
        g.setColour (colour);
        g.setFont (juce::Font (size, juce::Font::bold));
        g.drawFittedText (text, area.toNearestInt(), justification, 1, 1.0f);
    }

    // Text running bottom to top, centred on the given point.
    void drawVerticalText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float size)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        drawText (g, text, { centre.x - 60.0f, centre.y - size * 0.6f, 120.0f, size * 1.2f }, size, legendColour);
    }

    void drawChannelColumn (juce::Graphics& g, int channel, int h)
    {
        const float x0 = (float) (channelPitch * channel);

        // A recessed strip behind the lower controls and a faint divider between channels.
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.fillRoundedRectangle (x0 + 72.0f, 94.0f, 118.0f, (float) h - 98.0f, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawVerticalLine ((int) x0 + 64, 100.0f, (float) h - 6.0f);

        // Legends of the three upper switches, read from the side.
        drawVerticalText (g, "48V", { x0 + 63.0f, 22.5f }, 8.0f);
        drawVerticalText (g, "PAD", { x0 + 63.0f, 49.5f }, 8.0f);
        drawVerticalText (g, "LO-Z", { x0 + 63.0f, 76.5f }, 8.0f);

        // Gain legend above the knob and the input choices above the input lamps.
        drawText (g, "GAIN", { x0 + 125.0f, 1.0f, 40.0f, 11.0f }, 9.0f, dimLegendColour);
        drawText (g, "MIC", { x0 + 136.0f, 93.0f, 18.0f, 9.0f }, 6.5f, dimLegendColour);
        drawText (g, "LINE", { x0 + 152.0f, 93.0f, 18.0f, 9.0f }, 6.5f, dimLegendColour);
        drawText (g, "DI", { x0 + 168.0f, 93.0f, 18.0f, 9.0f }, 6.5f, dimLegendColour);

        // Legends of the three lower switches, to their right.
        drawVerticalText (g, juce::String::fromUTF8 ("\xc3\x98/INPUT"), { x0 + 185.0f, 134.5f }, 7.0f);
        drawVerticalText (g, "FRONT", { x0 + 185.0f, 161.5f }, 7.0f);
        drawVerticalText (g, "FILTER", { x0 + 185.0f, 188.5f }, 7.0f);

        // Channel number at the foot of the column.
        drawText (g, juce::String (channel + 1), { x0 + 66.0f, (float) h - 26.0f, 16.0f, 22.0f }, 16.0f, legendColour);
    }

    void drawMasterSection (juce::Graphics& g, int h)
    {
        const float x0 = 1000.0f;
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (x0 + 4.0f, 4.0f, 176.0f, (float) h - 8.0f, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (x0 + 4.5f, 4.5f, 175.0f, (float) h - 9.0f, 5.0f, 1.0f);
        drawText (g, "TARN", { x0 + 10.0f, (float) h - 30.0f, 70.0f, 22.0f }, 18.0f, legendColour,
                  juce::Justification::centredLeft);
        drawText (g, "2260 ZAR", { x0 + 80.0f, (float) h - 28.0f, 92.0f, 20.0f }, 12.0f, dimLegendColour,
                  juce::Justification::centredRight);
    }

    void drawBackground (juce::Graphics& g, int w, int h)
    {
        drawBrushedMetal (g, w, h);
        drawVerticalText (g, "TARN 2260 ZAR", { 14.0f, (float) h * 0.5f }, 11.0f);

        for (int c = 0; c < 8; ++c)
            drawChannelColumn (g, c, h);

        drawMasterSection (g, h);
    }
}

std::vector<Picture> frontPanelPictures()
{
    return { { "ZAR.png", 1184, 217, drawBackground } };
}
