// Button faces: square caps that stand on the panel (grey when unlit, backlit in colour when lit),
// the power caps with a lightning symbol, and the knurled headphone-source ring. The down faces are
// pressed in: darker, shifted one pixel away from the light, with a shorter shadow.

#include "Art.h"
#include "ArtKit.h"
#include "PictureGeometry.h"

namespace
{
    using juce::Colour;

    // The unlit grey shared by the plain caps and both power faces.
    const Colour greyCap (0xFF8A8D93);

    // A pressed cap moves 1 px right and down, away from the light; glow, shadow and face all
    // measure from this box, so they move together.
    juce::Rectangle<float> capBounds (bool down)
    {
        return PictureGeometry::cap.translated (down ? 1.0f : 0.0f, down ? 1.0f : 0.0f);
    }

    juce::Path roundedSquare (juce::Rectangle<float> area, float corner)
    {
        juce::Path path;
        path.addRoundedRectangle (area, corner);
        return path;
    }

    // Layers are painted back to front: glow, cast shadow, dark rim, face, bevel and sheen, then
    // the outer outline over all of them.
    void drawCap (juce::Graphics& g, Colour colour, bool lit, bool down)
    {
        const auto cap = capBounds (down);
        const auto capPath = roundedSquare (cap, 2.5f);

        // A soft halo half a pixel larger on each side, centred on the cap with no offset, and
        // weaker when the cap is pressed.
        if (lit)
            ArtKit::fillBlurred (g, roundedSquare (cap.expanded (0.5f), 3.0f), colour.withAlpha (down ? 0.35f : 0.5f), 2.2f);

        // A pressed cap stands lower: shadowOffset (0.7) gives (0.49, 0.63), against (1.26, 1.62)
        // for a raised cap, with a tighter blur.
        ArtKit::fillBlurred (g, capPath, juce::Colours::black.withAlpha (down ? 0.55f : 0.7f), down ? 0.8f : 1.3f,
                             ArtKit::shadowOffset (down ? 0.7f : 1.8f));

        // The cap's side: a dark rim around a face lit from the top left.
        const Colour body = down ? colour.darker (0.3f) : colour;
        // The whole cap is filled very dark; the face drawn 1 px inside leaves this as a 1-px rim.
        g.setColour (body.darker (1.4f));
        g.fillPath (capPath);

        const auto face = cap.reduced (1.0f);
        // A radial gradient from 2 px above and left of the face's centre, reaching its
        // bottom-left corner; the stop at 0.55 holds the plain cap colour before the edge darkens.
        if (lit)
        {
            // Backlit translucent cap: brightest just above and left of its middle.
            juce::ColourGradient glow (body.interpolatedWith (juce::Colours::white, down ? 0.35f : 0.55f),
                                       face.getCentreX() - 2.0f, face.getCentreY() - 2.0f,
                                       body.darker (0.35f), face.getX(), face.getBottom(), true);
            glow.addColour (0.55, body);
            g.setGradientFill (glow);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (body.brighter (0.18f), face.getX(), face.getY(),
                                                     body.darker (0.3f), face.getRight(), face.getBottom(), false));
        }
        g.fillRoundedRectangle (face, 2.0f);

        // Bevel: the upper-left edges catch the light, the lower-right ones fall off. A pressed cap
        // sits lower, so its bevel is shallower.
        const float highlight = down ? 0.25f : 0.55f;
        // The gradient runs across the stroke, so one outline goes from white at the top left to
        // translucent black at the bottom right.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (highlight), face.getX(), face.getY(),
                                                 juce::Colours::black.withAlpha (0.35f), face.getRight(), face.getBottom(),
                                                 false));
        g.drawRoundedRectangle (face.reduced (0.5f), 1.8f, 1.0f);

        // A faint sheen over the upper half of the cap.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (down ? 0.06f : 0.14f), 0.0f, face.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), 0.0f, face.getCentreY(), false));
        // Both gradient points share x 0, so the sheen fades vertically from the face's top to its
        // middle; the filled box covers the upper half, inset 1 px.
        g.fillRoundedRectangle (face.reduced (1.0f).withHeight (face.getHeight() * 0.5f), 1.5f);

        // The half-pixel inset keeps the 1-px outline inside the cap's edge.
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        g.drawRoundedRectangle (cap.reduced (0.5f), 2.3f, 1.0f);
    }

    // A lightning bolt in a box of 12 x 15 px about the centre.
    juce::Path lightningBolt (juce::Point<float> centre)
    {
        // Corners of the bolt in a unit box, which is then scaled to 12 x 15 and moved so the box
        // is centred on the given point.
        static constexpr float points[][2] = { { 0.64f, 0.0f }, { 0.08f, 0.58f }, { 0.46f, 0.58f }, { 0.26f, 1.0f },
                                               { 0.92f, 0.38f }, { 0.54f, 0.38f }, { 0.84f, 0.0f } };
        juce::Path bolt;
        bolt.startNewSubPath (points[0][0], points[0][1]);
        for (size_t i = 1; i < std::size (points); ++i)
            bolt.lineTo (points[i][0], points[i][1]);
        bolt.closeSubPath();
        bolt.applyTransform (juce::AffineTransform::scale (12.0f, 15.0f).translated (centre.x - 6.0f, centre.y - 7.5f));
        return bolt;
    }

    // The grey cap with an engraved lightning symbol, red and glowing or plain black.
    void drawPowerFace (juce::Graphics& g, bool red, bool down)
    {
        // A power face is an unlit grey cap with the symbol on top; capBounds with the same flag
        // keeps the symbol on the pressed cap. Only the red symbol glows.
        drawCap (g, greyCap, false, down);

        const auto cap = capBounds (down);
        const auto bolt = lightningBolt (cap.getCentre());
        const auto symbol = red ? Colour (0xFFF0281C) : Colour (0xFF141416);
        if (red)
            ArtKit::fillBlurred (g, bolt, symbol.withAlpha (0.45f), 1.2f);

        // The engraving's lower-right wall catches the light.
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        // A faint white copy shifted 0.5 right and 0.7 down; once the symbol covers the rest, it
        // shows only along the symbol's lower-right edge.
        g.fillPath (bolt, juce::AffineTransform::translation (0.5f, 0.7f));
        g.setColour (down ? symbol.darker (0.3f) : symbol);
        g.fillPath (bolt);
    }

    // The headphone-source control: a knurled grey ring round a turned metal centre.
    void drawHeadphoneRing (juce::Graphics& g, bool down)
    {
        // Like the caps, the ring moves 1 px down and right when pressed, and dim darkens both of
        // its metals by 0.35; darker (0) leaves them as they are.
        const auto centre = PictureGeometry::ringCentre + juce::Point<float> (down ? 1.0f : 0.0f, down ? 1.0f : 0.0f);
        const float outer = PictureGeometry::ringRadius;
        const float inner = 13.0f;
        const float dim = down ? 0.35f : 0.0f;

        ArtKit::fillBlurred (g, ArtKit::circle (centre, outer), juce::Colours::black.withAlpha (0.7f),
                             down ? 1.2f : 2.2f, ArtKit::shadowOffset (down ? 1.5f : 4.0f));

        // Knurled rim: metal lit from the top left, cut by fine ridges.
        const Colour metal = Colour (0xFFA5A8AE).darker (dim);
        g.setGradientFill (juce::ColourGradient (metal.brighter (0.25f), centre.x - outer, centre.y - outer,
                                                 metal.darker (0.7f), centre.x + outer, centre.y + outer, false));
        g.fillPath (ArtKit::circle (centre, outer));

        constexpr int ridges = 44;
        for (int i = 0; i < ridges; ++i)
        {
            const float angle = juce::MathConstants<float>::twoPi * (float) i / (float) ridges;
            const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
            const auto from = centre + direction * (inner + 0.5f);
            const auto to = centre + direction * (outer - 0.3f);
            g.setColour (juce::Colours::black.withAlpha (0.38f));
            g.drawLine ({ from, to }, 0.9f);
            const auto side = juce::Point<float> (direction.y, -direction.x) * 1.3f;
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.drawLine ({ from + side, to + side }, 0.7f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (centre.x - outer + 0.5f, centre.y - outer + 0.5f, 2.0f * outer - 1.0f, 2.0f * outer - 1.0f, 1.0f);

        // Turned centre, slightly dished: the rim shades its upper-left edge.
        const Colour face = Colour (0xFF8E9197).darker (dim);
        // This gradient runs opposite to the rim's, dark at the top left, so the centre reads as
        // dished rather than raised.
        g.setGradientFill (juce::ColourGradient (face.darker (0.35f), centre.x - inner, centre.y - inner,
                                                 face.brighter (0.3f), centre.x + inner, centre.y + inner, false));
        g.fillPath (ArtKit::circle (centre, inner));

        // A fixed seed makes the turning marks the same on every run: rings sit at radii 1.5 to
        // 11.5, each randomly light or dark at 4 to 9 percent alpha.
        juce::Random random (46);
        for (float r = 1.5f; r < inner - 0.5f; r += 1.0f)
        {
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black)
                             .withAlpha (0.04f + 0.05f * random.nextFloat()));
            g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.8f);
        }

        // The centre's edge is shaded at its upper left and lit at its lower right, as a rim
        // shades a dish.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), centre.x - inner, centre.y - inner,
                                                 juce::Colours::white.withAlpha (0.45f), centre.x + inner, centre.y + inner, false));
        g.drawEllipse (centre.x - inner + 0.5f, centre.y - inner + 0.5f, 2.0f * inner - 1.0f, 2.0f * inner - 1.0f, 1.0f);

        g.setColour (juce::Colours::white.withAlpha (down ? 0.12f : 0.22f));
        g.fillEllipse (centre.x - 8.0f, centre.y - 9.0f, 7.0f, 4.0f);
    }

    // A square picture whose drawing ignores the width and height it is handed, because each face
    // draws at fixed positions.
    Picture face (const juce::String& name, int size, std::function<void (juce::Graphics&)> draw)
    {
        return { name, size, size, [draw] (juce::Graphics& g, int, int) { draw (g); } };
    }
}

// Sixteen pictures: two grey caps, four lit colours each up and down, and, in each state, the two
// power faces and the 46-px headphone ring.
std::vector<Picture> buttonPictures()
{
    std::vector<Picture> pictures;

    pictures.push_back (face ("Button_grey_up.png", 33, [] (auto& g) { drawCap (g, greyCap, false, false); }));
    pictures.push_back (face ("Button_grey_down.png", 33, [] (auto& g) { drawCap (g, greyCap, false, true); }));

    const std::pair<const char*, Colour> litCaps[] = { { "red", Colour (0xFFFF3B24) },
                                                       { "green", Colour (0xFF35E060) },
                                                       { "yellow", Colour (0xFFFFC81E) },
                                                       { "blue", Colour (0xFF3A8DFF) } };
    // Each colour yields an up file and a down file, such as Button_red_up.png; the init-capture
    // copies the colour out of the structured binding into each drawing.
    for (const auto& [name, colour] : litCaps)
        for (const bool down : { false, true })
            pictures.push_back (face (juce::String ("Button_") + name + (down ? "_down.png" : "_up.png"), 33,
                                      [colour = colour, down] (auto& g) { drawCap (g, colour, true, down); }));

    for (const bool down : { false, true })
    {
        const juce::String state = down ? "_down.png" : "_up.png";
        pictures.push_back (face ("Button_PowerOn" + state, 33,
                                  [down] (auto& g) { drawPowerFace (g, true, down); }));
        pictures.push_back (face ("Button_PowerOff" + state, 33,
                                  [down] (auto& g) { drawPowerFace (g, false, down); }));
        pictures.push_back (face ("HP" + state, 46,
                                  [down] (auto& g) { drawHeadphoneRing (g, down); }));
    }

    return pictures;
}
