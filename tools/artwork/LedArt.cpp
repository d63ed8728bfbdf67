// Round LEDs in a dark bezel: lit ones glow in their colour with a hot centre, the unlit one is a dark
// grey lens. The 11-px ones are the link lamps of the rack buttons.

#include "Art.h"
#include "ArtKit.h"
#include "PictureGeometry.h"

namespace
{
    using juce::Colour;

    const Colour unlitLens (0xFF4A4C52);

    Picture led (const juce::String& name, int size, Colour colour, bool lit)
    {
        return { name, size, size, [colour, lit] (juce::Graphics& g, int w, int)
                 {
                     if (w == 17)
                         drawLed (g, PictureGeometry::ledCentre, PictureGeometry::ledLensRadius, colour, lit);
                     else
                         drawLed (g, { 0.5f * (float) w, 0.5f * (float) w }, 0.34f * (float) w, colour, lit);
                 } };
    }
}

void drawLed (juce::Graphics& g, juce::Point<float> centre, float lensRadius, Colour colour, bool lit)
{
    const float bezelRadius = lensRadius * PictureGeometry::ledBezelRadius / PictureGeometry::ledLensRadius;

    if (lit)
        ArtKit::fillBlurred (g, ArtKit::circle (centre, bezelRadius), colour.withAlpha (0.75f), 0.25f * bezelRadius);

    // Bezel: a dark recess whose lower-right inner wall catches the light.
    g.setGradientFill (juce::ColourGradient (Colour (0xFF050506), centre.x - bezelRadius, centre.y - bezelRadius,
                                             Colour (0xFF505257), centre.x + bezelRadius, centre.y + bezelRadius, false));
    g.fillPath (ArtKit::circle (centre, bezelRadius));

    // Lens: domed, so its brightest point sits towards the light.
    const auto hot = centre - juce::Point<float> (0.25f, 0.25f) * lensRadius;
    juce::ColourGradient lens (lit ? colour.interpolatedWith (juce::Colours::white, 0.7f) : unlitLens.brighter (0.35f),
                               hot.x, hot.y,
                               lit ? colour.darker (0.45f) : unlitLens.darker (0.9f),
                               centre.x + lensRadius, centre.y + lensRadius, true);
    lens.addColour (0.45, lit ? colour : unlitLens);
    g.setGradientFill (lens);
    g.fillPath (ArtKit::circle (centre, lensRadius));

    // Specular highlight of the dome.
    const float spot = 0.34f * lensRadius;
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.75f : 0.35f));
    g.fillEllipse (centre.x - 0.55f * lensRadius - spot * 0.5f, centre.y - 0.55f * lensRadius - spot * 0.4f,
                   spot * 1.3f, spot);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (centre.x - lensRadius, centre.y - lensRadius, 2.0f * lensRadius, 2.0f * lensRadius, 0.6f);
}

std::vector<Picture> ledPictures()
{
    const Colour red (0xFFFF2A1A), green (0xFF2BE85A), yellow (0xFFFFC21A), blue (0xFF2F8BFF);

    return { led ("Button_LED_red.png", 17, red, true),
             led ("Button_LED_green.png", 17, green, true),
             led ("Button_LED_yellow.png", 17, yellow, true),
             led ("Button_LED_blue.png", 17, blue, true),
             led ("Button_LED_off.png", 17, unlitLens, false),
             led ("LED_red.png", 23, red, true),
             led ("LED_yellow.png", 23, yellow, true),
             led ("LED_green.png", 25, green, true),
             // The small lamps in the rack buttons: the link of each rack.
             led ("Link_connected.png", 11, green, true),
             led ("Link_connecting.png", 11, yellow, true),
             led ("Link_unreachable.png", 11, red, true) };
}
