#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace UiEvents
{
    // A mouse event as the framework hands it to a component and to the component's mouse listeners:
    // the position is relative to `target`. For a drag, `downAt` is where the button went down.
    inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<int> position,
                                     std::optional<juce::Point<int>> downAt = {}, int heldKeys = 0)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto down = downAt.value_or (position).toFloat();

        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | heldKeys),
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &target, &target, now, down, now, 1, downAt.has_value());
    }

    // Paints a component as its window would after an event. A button that was never painted held
    // down "flashes" its down state after the click, so tests paint as a real window does.
    inline void paint (juce::Component& target)
    {
        target.createComponentSnapshot (target.getLocalBounds(), false);
    }

    // The left button going down and up on a component, delivered as the framework does (through the
    // component's public mouse-listener face, whatever the component's own access), each followed by
    // the window's paint.
    inline void press (juce::Component& target, juce::Point<int> position = { 5, 5 })
    {
        target.mouseDown (mouseAt (target, position));
        paint (target);
    }

    inline void release (juce::Component& target, juce::Point<int> position = { 5, 5 })
    {
        target.mouseUp (mouseAt (target, position));
        paint (target);
    }

    inline void click (juce::Component& target, juce::Point<int> position = { 5, 5 })
    {
        press (target, position);
        release (target, position);
    }

    // Holds a modifier state for the framework's "current modifiers" while in scope.
    struct ScopedModifiers
    {
        explicit ScopedModifiers (juce::ModifierKeys mods) : saved (juce::ModifierKeys::currentModifiers)
        {
            juce::ModifierKeys::currentModifiers = mods;
        }

        ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }

        const juce::ModifierKeys saved;
    };
}
