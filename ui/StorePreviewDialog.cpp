/*
 * Builds the content of the store-load preview. The constructor turns a StoreDiff into a warning
 * summary and a read-only list of its lines, each in its own colour. Load, Cancel and Escape all
 * go through finish, which ends the enclosing window's modal state with 1 for Load and 0
 * otherwise. Colours come from colourOf, so the red summary matches the red phantom-power lines
 * below it.
 */
#include "ui/StorePreviewDialog.h"

namespace
{
    // Adds one sentence for each condition that holds, so several warnings can show together on
    // separate lines. When none holds (no phantom turns on, every rack is connected and something
    // changes), a neutral prompt stands in.
    juce::String summaryOf (const StoreDiff& diff)
    {
        juce::StringArray parts;

        if (diff.turnsPhantomOn())
            parts.add ("Phantom power (48 V) turns ON: check the microphones.");

        if (diff.hasNotConnectedRacks())
            parts.add ("Some racks of the store are not connected: nothing is sent to them.");

        if (! diff.changesAnything())
            parts.add ("The store changes nothing on the connected racks.");

        return parts.isEmpty() ? juce::String ("Check the changes below before loading.") : parts.joinIntoString ("\n");
    }
}

// lines is taken from diff.lines (model) before any widget is built, and the editor shows exactly
// those lines.
StorePreviewDialog::StorePreviewDialog (const StoreDiff& diff, const RackModel& model)
    : lines (diff.lines (model))
{
    addAndMakeVisible (summary);
    summary.setText (summaryOf (diff), juce::dontSendNotification);
    summary.setFont (juce::Font (15.0f, juce::Font::bold));
    summary.setColour (juce::Label::textColourId,
                       diff.turnsPhantomOn() ? colourOf (StoreDiff::Mark::phantomOn) : juce::Colours::white);

    addAndMakeVisible (changes);
    changes.setMultiLine (true, false);
    changes.setReadOnly (true);
    changes.setCaretVisible (false);
    changes.setScrollbarsShown (true);
    changes.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    changes.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF202020));

    // Each line is inserted in its own colour; the editor keeps the colour of every piece.
    for (const auto& line : lines)
    {
        changes.setColour (juce::TextEditor::textColourId, colourOf (line.mark));
        changes.insertTextAtCaret (line.text + "\n");
    }

    // After the inserts the caret sits at the end; moving it to the top shows the first lines
    // instead of the last.
    changes.moveCaretToTop (false);

    // Both buttons report to buttonClicked, which tells them apart by address.
    for (auto* button : { &loadButton, &cancelButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    loadButton.setButtonText ("Load");
    loadButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF005100));
    cancelButton.setButtonText ("Cancel");
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF900E28));

    setWantsKeyboardFocus (true);
    setSize (620, 440);
}

juce::Colour StorePreviewDialog::colourOf (StoreDiff::Mark mark)
{
    switch (mark)
    {
        case StoreDiff::Mark::phantomOn:    return juce::Colour (0xFFFF5040);
        case StoreDiff::Mark::notConnected: return juce::Colour (0xFFFFB000);
        case StoreDiff::Mark::rack:         return juce::Colour (0xFF80C8FF);
        case StoreDiff::Mark::none:         break;
    }

    return juce::Colours::white;
}

void StorePreviewDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF555555));
}

void StorePreviewDialog::resized()
{
    // At 620 by 440, the 12 px margins leave 596 by 416. The summary takes 44 and the buttons 28,
    // with a 10 px gap, which leaves the changes editor 334 high. Cancel is the rightmost 90 px,
    // and Load sits 12 px to its left.
    auto area = getLocalBounds().reduced (12);
    summary.setBounds (area.removeFromTop (44));
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (10);
    changes.setBounds (area);
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (12);
    loadButton.setBounds (buttons.removeFromRight (90));
}

bool StorePreviewDialog::keyPressed (const juce::KeyPress& key)
{
    // Keys other than Escape return false so that they pass on to the parent.
    if (key != juce::KeyPress::escapeKey)
        return false;

    finish (0);
    return true;
}

void StorePreviewDialog::buttonClicked (juce::Button* button)
{
    // Only the two buttons are registered, so anything other than Load is Cancel and gives 0.
    finish (button == &loadButton ? 1 : 0);
}

void StorePreviewDialog::finish (int result)
{
    // With no parent, getTopLevelComponent returns the dialog itself, and nothing ends.
    if (auto* window = getTopLevelComponent(); window != this)
        window->exitModalState (result);
}
