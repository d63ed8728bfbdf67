#pragma once

#include "files/StoreDiff.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the modal preview shown before a store loads: a summary of what needs care (phantom
// power turning on, store racks that are not connected), the diff line by line with those lines
// highlighted, and "Load" and "Cancel". It ends the dialog's modal state with 1 for Load and 0 for
// Cancel (or Escape). Message thread only.
class StorePreviewDialog : public juce::Component,
                           private juce::Button::Listener
{
public:
    StorePreviewDialog (const StoreDiff&, const RackModel&);

    // The colour a line of the diff is drawn in.
    static juce::Colour colourOf (StoreDiff::Mark);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    const std::vector<StoreDiff::Line> lines;   // as shown, each in the colour of its mark
    juce::Label summary { "summary" };
    juce::TextEditor changes { "changes" };
    juce::TextButton loadButton { "loadButton" };
    juce::TextButton cancelButton { "cancelButton" };

private:
    void buttonClicked (juce::Button*) override;
    void finish (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StorePreviewDialog)
};
