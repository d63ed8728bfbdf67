/*
 * Draws its level as pictures in one of five layouts fixed at construction, and reports the level
 * to screen readers. setLevel is the only place the level changes, and it repaints and announces
 * the change; paint and the accessibility value read the level back.
 */
#include "ui/widgets/LedMeter.h"

#include "ui/widgets/Accessibility.h"

LedMeter::LedMeter (juce::Array<ScalableImage> imageList, int spacingInPixels, Mode layout)
    : images (std::move (imageList)), mode (layout), spacing (spacingInPixels)
{
}

bool LedMeter::setLevel (int newLevel, bool force)
{
    // The cast to unsigned turns any negative level into a huge number, so -1 is stored as 0, just
    // as 65536 is.
    const auto stored = (juce::uint32) newLevel > 65535u ? 0 : newLevel;

    if (! force && stored == level)
        return false;

    const bool changed = stored != level;
    level = stored;
    repaint();

    // A forced call with an unchanged level repaints but does not announce.
    if (changed)
        Accessibility::announceValueChange (*this);

    return true;
}

void LedMeter::drawImage (juce::Graphics& g, int index, int x, int y) const
{
    // An index outside the picture list draws nothing.
    if (juce::isPositiveAndBelow (index, images.size()))
        images.getReference (index).drawAt (g, x, y);
}

void LedMeter::paint (juce::Graphics& g)
{
    const auto count = images.size();
    const auto height = getHeight();

    switch (mode)
    {
        case Mode::pictureOnBottomEdge:
            if (juce::isPositiveAndBelow (level, count))
                drawImage (g, level, 0, height - images.getReference (level).getHeight());
            break;

        case Mode::growingBar:
            for (int k = 0; k < level && k < count; ++k)
            {
                const auto imageHeight = images.getReference (k).getHeight();
                // With 30 px pictures in a 100 px meter, picture 2 goes at y = 100 - 2 x 18 - 30 =
                // 34.
                drawImage (g, k, 0, height - k * (imageHeight - 12) - imageHeight);
            }
            break;

        case Mode::oneLitPlace:
            // With five pictures, places 0 to 3 show picture 4, except that level 2 lights place 1
            // with picture 1. With fewer than two pictures the loop draws nothing.
            for (int k = 0; k <= count - 2; ++k)
                drawImage (g, level == k + 1 ? k : count - 1, k * spacing, 0);
            break;

        case Mode::pictureOfLevel:
            if (level <= count - 2)
                drawImage (g, level, 0, 0);
            break;

        case Mode::twoBitLamps:
            paintLamps (g);
            break;
    }
}

void LedMeter::paintLamps (juce::Graphics& g) const
{
    // Lamps 0..3 show off, red, green or yellow (pictures 3, 0, 1, 2); lamps 4 and 5 are off or yellow.
    static constexpr int fourStatePicture[] = { 3, 0, 1, 2 };
    static constexpr int twoStatePicture[] = { 3, 2, 2, 2 };

    if (images.size() < 4)
        return;

    for (int lamp = 0; lamp < 6; ++lamp)
    {
        // Level 6 (binary 0110) gives lamp 0 state 2, which is picture 1, and lamp 1 state 1,
        // which is picture 0. Lamp 3 sits at x = spacing, y = 21.
        const auto state = (level >> (2 * lamp)) & 3;
        const auto picture = lamp < 4 ? fourStatePicture[state] : twoStatePicture[state];
        drawImage (g, picture, (lamp / 2) * spacing, (lamp % 2) * 21);
    }
}

std::unique_ptr<juce::AccessibilityHandler> LedMeter::createAccessibilityHandler()
{
    // The lambda reads the level each time a screen reader asks, so it follows later level
    // changes.
    auto value = std::make_unique<Accessibility::ReadOnlyValue> ([this] {
        return describeValue ? describeValue (level) : juce::String (level);
    });

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::move (value) });
}
