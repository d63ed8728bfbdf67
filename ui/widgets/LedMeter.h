#pragma once

#include "ui/widgets/ScalableImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A group of LED or connector pictures that shows one small integer, its level, in one of five
// layouts (Mode). Clicks do nothing here; the owner listens for them. To screen readers it is static
// text: the component's title and its level as describeValue words it. Message thread only.
class LedMeter : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    enum class Mode
    {
        pictureOnBottomEdge,   // one picture, chosen by the level, standing on the bottom edge
        growingBar,            // the first `level` pictures stacked upwards, each overlapping the one
                               // below by 12 px
        oneLitPlace,           // (count - 1) places in a row, place k showing picture k when the level
                               // is k + 1, else the last picture
        pictureOfLevel,        // picture `level` at the origin; none for the last picture or beyond
        twoBitLamps            // six lamps of two bits each, in three columns of two, 21 px apart
                               // vertically
    };

    LedMeter (juce::Array<ScalableImage> images, int spacing, Mode mode);

    // Stores the level and repaints; does nothing when the level is unchanged unless forced. A level
    // above 65535 (so also any negative one) is stored as 0.
    bool setLevel (int newLevel, bool force = false);
    int getLevel() const { return level; }

    // The level as a screen reader reads it; when not set, the number itself.
    std::function<juce::String (int level)> describeValue;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

private:
    void drawImage (juce::Graphics&, int index, int x, int y) const;
    void paintLamps (juce::Graphics&) const;

    const juce::Array<ScalableImage> images;
    int level = 0;
    const Mode mode;
    const int spacing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeter)
};
