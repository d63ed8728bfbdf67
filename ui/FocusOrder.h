#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Moves the focus through the components of a list in the list's order, skipping those that cannot
// take it now: hidden, disabled, and (for the keyboard) those that want no keyboard focus. After the
// last it wraps to the first. The list is asked for afresh at every move, so it may follow what the
// window shows (the gain knob of the chosen input, the rack buttons there are). A component inside a
// listed one (a label's text editor) counts as the listed one. Message thread only.
class FocusOrder : public juce::ComponentTraverser
{
public:
    using List = std::function<std::vector<juce::Component*>()>;

    enum class Kind
    {
        keyboard,        // Tab and Shift+Tab
        accessibility    // what screen readers step through: the controls and the read-only displays
    };

    FocusOrder (List list, Kind kind);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    juce::Component* step (juce::Component* current, int direction);

    const List list;
    const Kind kind;
};
