#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring that shows which control has the keyboard focus: a thin line in the panel's legend colour
// with a dark edge, round a knob and with rounded corners round anything else. It lies over its
// parent's other children without taking clicks, follows the focus among the parent's descendants,
// and shows only for focus that did not come with a mouse click. Message thread only.
class FocusRing : public juce::Component,
                  private juce::FocusChangeListener
{
public:
    // A widget whose ring follows its own outline rather than its bounds.
    struct Shaped
    {
        virtual ~Shaped() = default;

        // In the widget's own coordinates.
        virtual juce::Path getFocusOutline() const = 0;
    };

    static constexpr int margin = 3;
    static inline const juce::Colour colour { 0xFFDADCE0 };

    FocusRing();
    ~FocusRing() override;

    void paint (juce::Graphics&) override;

    // The control the ring is round now, or nullptr when it is hidden.
    juce::Component* getTarget() const { return target.getComponent(); }

    // Puts the ring round the component (a descendant of the ring's parent), or hides it for nullptr.
    void showRound (juce::Component* component);

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component::SafePointer<juce::Component> target;
    juce::Path outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
