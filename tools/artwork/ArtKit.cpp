/*
 * Drawing helpers shared by the picture families, keeping no state between calls. fillBlurred
 * turns a path into a single-channel mask at the context's device resolution. It softens the mask
 * with blurred's separable Gaussian and paints it back in one colour, which is how shadows and
 * glows are made. Legends are sized by the measured height of a capital, and drawLegend snaps
 * their baseline to whole pixels; drawVerticalLegend reuses it inside a rotation.
 */
#include "ArtKit.h"

#include <cmath>
#include <vector>

namespace ArtKit
{
    namespace
    {
        // Lays out one H on baseline 0; its outline height is the cap height, as the letter has no
        // descender.
        float capHeightOf (const juce::Font& font)
        {
            juce::GlyphArrangement letter;
            letter.addLineOfText (font, "H", 0.0f, 0.0f);
            juce::Path outline;
            letter.createPath (outline);
            return outline.getBounds().getHeight();
        }
    }

    // Grows with the height, y faster than x, so the shadow falls down and right: a height of 1.8
    // gives (1.26, 1.62).
    juce::Point<float> shadowOffset (float height)
    {
        return { 0.7f * height, 0.9f * height };
    }

    // Taps reach three standard deviations each way: radius 2.2 gives reach 7 and 15 weights,
    // normalised to sum 1 so a solid area keeps full alpha. Taps that fall outside the picture add
    // nothing, so the blur fades at the border.
    juce::Image blurred (const juce::Image& mask, float radius)
    {
        // Separable Gaussian on the single channel (the framework's kernel misreads single-channel
        // pixels left of the picture).
        const int reach = (int) std::ceil (3.0f * radius);
        std::vector<float> weights ((size_t) (2 * reach + 1));
        float sum = 0.0f;
        for (int i = -reach; i <= reach; ++i)
            sum += weights[(size_t) (i + reach)] = std::exp (-(float) (i * i) / (2.0f * radius * radius));
        for (auto& weight : weights)
            weight /= sum;

        const int w = mask.getWidth();
        const int h = mask.getHeight();
        std::vector<float> values ((size_t) (w * h)), pass ((size_t) (w * h));
        const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values[(size_t) (y * w + x)] = source.getPixelColour (x, y).getFloatAlpha();

        // One pass along the axis that dx, dy pick; it is applied horizontally into pass, then
        // vertically back into values.
        const auto smear = [&] (const std::vector<float>& from, std::vector<float>& to, int dx, int dy)
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    float total = 0.0f;
                    for (int i = -reach; i <= reach; ++i)
                    {
                        const int sx = x + i * dx, sy = y + i * dy;
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                            total += weights[(size_t) (i + reach)] * from[(size_t) (sy * w + sx)];
                    }
                    to[(size_t) (y * w + x)] = total;
                }
        };
        smear (values, pass, 1, 0);
        smear (pass, values, 0, 1);

        juce::Image result (juce::Image::SingleChannel, w, h, true);
        const juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *target.getPixelPointer (x, y) = (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, values[(size_t) (y * w + x)]));
        return result;
    }

    // Works only on the path's offset bounds, grown by the blur's reach of 3 x radius plus 2 px
    // and cut to the clip; if nothing of that is visible, nothing is drawn.
    void fillBlurred (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                      juce::Point<float> offset)
    {
        const auto area = path.getBounds().translated (offset.x, offset.y).expanded (3.0f * radius + 2.0f)
                              .getSmallestIntegerContainer().getIntersection (g.getClipBounds());
        if (area.isEmpty())
            return;

        // The mask is drawn and blurred in device pixels, so that a picture drawn at 2x gets a shadow
        // with twice the detail rather than a 1x shadow stretched.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // At a physical scale of 2, a 20 x 20 area gets a 40 x 40 mask, and the blur radius below
        // doubles to match.
        juce::Image mask (juce::Image::SingleChannel, juce::roundToInt ((float) area.getWidth() * scale),
                          juce::roundToInt ((float) area.getHeight() * scale), true);
        {
            juce::Graphics maskGraphics (mask);
            maskGraphics.setColour (juce::Colours::white);
            maskGraphics.fillPath (path, juce::AffineTransform::translation (offset.x - (float) area.getX(),
                                                                             offset.y - (float) area.getY())
                                             .scaled (scale));
        }

        g.setColour (colour);
        // With true, the mask acts as alpha for the current colour; the transform undoes the scale
        // and moves the mask back over the area.
        g.drawImageTransformed (blurred (mask, radius * scale),
                                juce::AffineTransform::scale (1.0f / scale).translated ((float) area.getX(), (float) area.getY()),
                                true);
    }

    juce::Path circle (juce::Point<float> centre, float radius)
    {
        juce::Path path;
        path.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        return path;
    }

    juce::Font legendFont (float capHeight, bool condensed)
    {
        const auto font = condensed ? juce::Font ("DejaVu Sans", "Condensed Bold", 100.0f)
                                    : juce::Font ("DejaVu Sans", 100.0f, juce::Font::bold);
        // The H is measured at height 100 and the font is rescaled from that: an H of 72 and a cap
        // height of 6 give a height of about 8.33.
        return font.withHeight (100.0f * capHeight / capHeightOf (font));
    }

    void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     const juce::Font& font, juce::Colour colour, juce::Justification justification)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        const float width = font.getStringWidthFloat (text);

        // Capitals centred on the area's middle with the baseline on a pixel edge, so their tops and
        // bottoms are sharp.
        float x = area.getCentreX() - 0.5f * width;
        if (justification.testFlags (juce::Justification::left))
            x = area.getX();
        else if (justification.testFlags (juce::Justification::right))
            x = area.getRight() - width;
        // Capitals straddle the area's middle: an area from y 10 to 30 with 7-px capitals gives a
        // baseline of 23.5.
        const float baseline = area.getCentreY() + 0.5f * capHeightOf (font);

        // Rounding puts the origin and the baseline on whole pixels, 24 in that case; -1 moves
        // every glyph.
        glyphs.moveRangeOfGlyphs (0, -1, std::round (x), std::round (baseline));
        g.setColour (colour);
        glyphs.draw (g);
    }

    void drawVerticalLegend (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                             const juce::Font& font, juce::Colour colour)
    {
        juce::Graphics::ScopedSaveState state (g);
        // A whole-pixel pivot makes the quarter turn map pixel edges to pixel edges, so
        // drawLegend's snapping still holds.
        const auto pivot = centre.roundToInt().toFloat();
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, pivot.x, pivot.y));
        drawLegend (g, text, juce::Rectangle<float> (120.0f, 20.0f).withCentre (centre), font, colour);
    }
}
