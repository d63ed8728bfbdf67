#pragma once

#include "ui/widgets/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An image push-button with four faces: toggle on or off, mouse up or held down. The owner decides
// whether a click toggles it and reads tag and parameterIndex to know which control was pressed.
// Return presses it when it has the keyboard focus (Space too, through the main screen). To screen
// readers it is a toggle button (checked by its toggle state) when the owner makes it toggleable,
// else a button; its title is the component's title and its value as describeValue words it.
// Message thread only.
class ButtonLit : public juce::Button
{
public:
    ButtonLit (int tag, int parameterIndex, const juce::String& name,
               ScalableImage onUp, ScalableImage offUp, ScalableImage onDown, ScalableImage offDown);

    ButtonLit (int tag, int parameterIndex, const juce::String& name, const Pictures::Faces& faces);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Shift+Space or Shift+Return: the button's second action (the long press of the input button),
    // where the owner gives one.
    std::function<void()> onAlternatePress;

    // The value as a screen reader reads it; when not set, "on" or "off" by the toggle state.
    std::function<juce::String()> describeValue;
    juce::String getValueText() const;

    const bool unbound;          // true when parameterIndex is -1
    const int tag;               // chosen by the owner
    const int parameterIndex;    // row of the parameter table, or -1 when bound to none

private:
    const ScalableImage onUp, offUp, onDown, offDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLit)
};
