/*
 * Chooses between a picture's 1x and 2x forms by the context's device scale and draws the chosen
 * one. When it draws the 2x form it scales that form down by half, so callers keep working in 1x
 * units. formScaleFor makes the choice, formFor follows it, and both drawing paths ask the context
 * for its scale before each draw.
 */
#include "ui/widgets/ScalableImage.h"

ScalableImage::ScalableImage (juce::Image normalForm, juce::Image doubledForm)
    : normal (std::move (normalForm)), doubled (std::move (doubledForm))
{
}

int ScalableImage::formScaleFor (float deviceScale) const
{
    // A scale of exactly 1, or a picture with no 2x form, gives 1; for example 1.25 with a 2x form
    // gives 2.
    return deviceScale > 1.0f && doubled.isValid() ? 2 : 1;
}

const juce::Image& ScalableImage::formFor (float deviceScale) const
{
    return formScaleFor (deviceScale) == 2 ? doubled : normal;
}

float ScalableImage::deviceScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

void ScalableImage::drawTransformed (juce::Graphics& g, const juce::AffineTransform& transform) const
{
    const auto formScale = formScaleFor (deviceScaleOf (g));
    const auto& form = formFor (deviceScaleOf (g));

    if (form.isValid())
        g.drawImageTransformed (form, juce::AffineTransform::scale (1.0f / (float) formScale).followedBy (transform));
}

void ScalableImage::drawAt (juce::Graphics& g, int x, int y) const
{
    drawTransformed (g, juce::AffineTransform::translation ((float) x, (float) y));
}

void ScalableImage::drawPart (juce::Graphics& g, juce::Rectangle<int> target, juce::Rectangle<int> source) const
{
    const auto formScale = formScaleFor (deviceScaleOf (g));
    const auto& form = formFor (deviceScaleOf (g));

    if (! form.isValid())
        return;

    // The source rectangle is in 1x pixels, so for the 2x form (10, 10, 20, 20) becomes (20, 20,
    // 40, 40).
    const auto part = source * formScale;
    g.drawImage (form, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 part.getX(), part.getY(), part.getWidth(), part.getHeight());
}
