#pragma once

#include "model/RackModel.h"
#include "ui/widgets/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An image push-button with four faces: toggle on or off, mouse up or held down. The owner decides
// whether a click toggles it and reads tag and parameterIndex to know which control was pressed.
// Message thread only.
class ButtonLit : public juce::Button
{
public:
    ButtonLit (RackModel& model, int tag, int parameterIndex, const juce::String& name,
               juce::Image onUp, juce::Image offUp, juce::Image onDown, juce::Image offDown);

    ButtonLit (RackModel& model, int tag, int parameterIndex, const juce::String& name,
               const Pictures::Faces& faces);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const bool unbound;          // true when parameterIndex is -1
    RackModel& model;            // kept for the owner; the button itself never reads it
    const int tag;               // chosen by the owner
    const int parameterIndex;    // row of the parameter table, or -1 when bound to none

private:
    const juce::Image onUp, offUp, onDown, offDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLit)
};
