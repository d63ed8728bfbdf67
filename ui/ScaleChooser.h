#pragma once

#include "startup/WindowScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// "Scale" and a drop-down list of the window scales the application offers: following the desktop,
// or 100, 125, 150 or 200 %. It shows a choice and reports the user's; what a choice does is the
// owner's. Message thread only.
class ScaleChooser : public juce::Component,
                     private juce::ComboBox::Listener
{
public:
    static constexpr int width = 150;
    static constexpr int height = 24;

    ScaleChooser();

    // Shows the choice without reporting it.
    void setChoice (WindowScale::Choice choice);
    WindowScale::Choice getChoice() const;

    // Called with each choice the user makes.
    std::function<void (WindowScale::Choice)> onChoice;

    void resized() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Label caption { "Scale", "Scale" };
    juce::ComboBox list { "Scale" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleChooser)
};
