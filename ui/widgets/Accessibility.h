#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the widgets share in how they speak to screen readers (through the framework's accessibility
// interface, which the framework bridges to the screen readers of Windows and macOS).
namespace Accessibility
{
    // A value that screen readers can read and not set, worded afresh each time they ask.
    class ReadOnlyValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ReadOnlyValue (std::function<juce::String()> wordingToUse) : wording (std::move (wordingToUse)) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return wording(); }
        void setValueAsString (const juce::String&) override {}

    private:
        const std::function<juce::String()> wording;
    };

    // Tells screen readers that the component's value changed; nothing happens while the component
    // is in no window.
    inline void announceValueChange (juce::Component& component)
    {
        if (auto* handler = component.getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }
}
