#pragma once

#include "ui/widgets/ScalableImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A two-digit seven-segment gain readout followed by a sign-and-dB glyph, drawn from the glyph sheet.
// The label text holds the two characters to show. Nothing is drawn until the owner gives the
// display its channel. Message thread only.
class GlyphDisplay : public juce::Label
{
public:
    static constexpr int glyphWidth = 22;
    static constexpr int glyphHeight = 30;
    static constexpr int glyphPitch = 24;
    static constexpr int minusCell = 6;      // minus sign over small dB
    static constexpr int plusCell = 7;       // plus sign over small dB
    static constexpr int allSegmentsCell = 63;

    // A gain scale: the dB at knob values 0 and 1, and how the dB between are read: rounded to the
    // nearest whole number, or cut toward zero.
    struct GainScale
    {
        int lowestDb;
        int highestDb;
        bool rounded;
    };

    GlyphDisplay (const juce::String& name, const juce::String& initialText);

    // The gain in dB that a normalised knob value (0..1) stands for: lowest + round or trunc
    // ((highest - lowest) v); the mic gain, for example, 20 + round (50 v).
    static int gainOf (double value, GainScale);

    // Writes the two ASCII digits of gainOf's magnitude and a terminating zero to out, keeps the value
    // in displayValue and the sign in nonNegative, and returns nonNegative.
    bool formatGain (double value, GainScale, char* out);

    // formatGain, then shows the digits and sign; repaints only when what is shown changes.
    void showGain (double value, GainScale);

    // The glyph-sheet cell of a character, or none for a character that falls below the sheet.
    static std::optional<int> cellOf (juce::juce_wchar character);

    void setGlyphSheet (ScalableImage sheet) { glyphSheet = std::move (sheet); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    double displayValue = 0.0;
    bool nonNegative = false;
    int channel = -1;
    int originX = 3;
    int originY = 1;

private:
    void drawCell (juce::Graphics&, int cell, int position) const;

    ScalableImage glyphSheet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlyphDisplay)
};
