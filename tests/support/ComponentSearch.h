#pragma once

#include "support/Waits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Finds components by their component names ("okButton", "channelName 0"), depth first, in child
// order, so that tests can drive a panel through its own child components.
template <typename Type = juce::Component>
std::vector<Type*> findAllChildren (juce::Component& parent, const juce::String& name)
{
    std::vector<Type*> found;

    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);

        for (auto* inner : findAllChildren<Type> (*child, name))
            found.push_back (inner);
    }

    return found;
}

template <typename Type = juce::Component>
Type* findChild (juce::Component& parent, const juce::String& name, size_t index = 0)
{
    const auto found = findAllChildren<Type> (parent, name);
    return index < found.size() ? found[index] : nullptr;
}

// Mouse events in the middle of a component, as the framework's mouse dispatch delivers them.
inline juce::MouseEvent mouseEventAtCentre (juce::Component& component, juce::ModifierKeys mods)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, centre, now, 1, false };
}

inline void pressMouse (juce::Component& component)
{
    component.mouseDown (mouseEventAtCentre (component, juce::ModifierKeys::leftButtonModifier));
}

inline void releaseMouse (juce::Component& component)
{
    component.mouseUp (mouseEventAtCentre (component, {}));
}

inline void clickWithMouse (juce::Component& component)
{
    pressMouse (component);
    releaseMouse (component);
}

// Edits a label the way a user does: opens its editor, puts the text in, and presses Return.
inline void typeIntoLabel (juce::Label& label, const juce::String& text)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    if (editor == nullptr)
        return;

    editor->setText (text);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runLoopUntil ([&label] { return label.getCurrentTextEditor() == nullptr; });
}
