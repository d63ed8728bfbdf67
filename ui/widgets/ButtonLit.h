#pragma once

#include "ui/widgets/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An image push-button with four faces: toggle on or off, mouse up or held down. The owner decides
// whether a click toggles it and reads tag and parameterIndex to know which control was pressed.
// Message thread only.
class ButtonLit : public juce::Button
{
public:
    ButtonLit (int tag, int parameterIndex, const juce::String& name,
               ScalableImage onUp, ScalableImage offUp, ScalableImage onDown, ScalableImage offDown);

    ButtonLit (int tag, int parameterIndex, const juce::String& name, const Pictures::Faces& faces);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const bool unbound;          // true when parameterIndex is -1
    const int tag;               // chosen by the owner
    const int parameterIndex;    // row of the parameter table, or -1 when bound to none

private:
    const ScalableImage onUp, offUp, onDown, offDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLit)
};
