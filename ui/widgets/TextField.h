#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label the user edits in place (a channel's name or notes). Unlike the framework's label, which
// gives screen readers its text as its title, it gives them the component's title ("channel 3, name")
// and its text as the value. Tab moves on in the order of the window it is in, and when editing ends
// with Return or Escape the field keeps the focus, so the keyboard goes on from there. Message thread
// only.
class TextField : public juce::Label
{
public:
    using juce::Label::Label;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

protected:
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    void inputAttemptWhenModal() override;

private:
    bool userWentElsewhere = false;    // while editing ends because of a click or Tab elsewhere
};
