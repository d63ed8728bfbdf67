#pragma once

#include <juce_graphics/juce_graphics.h>

// One picture in its 1x form and, where there is one, its 2x form: the same picture drawn with twice
// the pixels in each direction. Sizes and places are always given in the 1x form's pixels; drawing
// picks the form by how many device pixels the graphics context maps one unit to: the 1x form at
// 100 %, the 2x form above it (at 125 and 150 % the 2x form scaled down is the sharper of the two;
// at 200 % it lands pixel for pixel). A plain image converts to a picture with no 2x form.
class ScalableImage
{
public:
    ScalableImage() = default;
    ScalableImage (juce::Image normal, juce::Image doubled = {});

    bool isValid() const { return normal.isValid(); }
    int getWidth() const { return normal.getWidth(); }
    int getHeight() const { return normal.getHeight(); }
    juce::Rectangle<int> getBounds() const { return normal.getBounds(); }

    const juce::Image& getNormal() const { return normal; }
    const juce::Image& getDoubled() const { return doubled; }

    // The form to draw at the given device scale, and the scale of that form (1 or 2).
    const juce::Image& formFor (float deviceScale) const;
    int formScaleFor (float deviceScale) const;

    // Device pixels per unit of the context: 1 for a plain image, the window's scale when painting.
    static float deviceScaleOf (juce::Graphics&);

    // Draws the picture with its top left at (x, y), or through the transform (both in 1x units).
    void drawAt (juce::Graphics&, int x, int y) const;
    void drawTransformed (juce::Graphics&, const juce::AffineTransform&) const;

    // Draws the part of the picture inside `source` (1x pixels) stretched over `target`.
    void drawPart (juce::Graphics&, juce::Rectangle<int> target, juce::Rectangle<int> source) const;

    bool operator== (const ScalableImage& other) const { return normal == other.normal && doubled == other.doubled; }
    bool operator!= (const ScalableImage& other) const { return ! operator== (other); }

private:
    juce::Image normal, doubled;
};
