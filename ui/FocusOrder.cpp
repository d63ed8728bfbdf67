/*
 * Implements the framework's traverser over a list supplied by the caller: every query rebuilds
 * the list, drops the entries that cannot take focus of this kind, and steps through what remains
 * with wraparound. The parent argument is ignored, so the list alone sets the scope.
 */
#include "ui/FocusOrder.h"

#include <algorithm>

FocusOrder::FocusOrder (List listToUse, Kind kindOfFocus)
    : list (std::move (listToUse)), kind (kindOfFocus)
{
}

std::vector<juce::Component*> FocusOrder::getAllComponents (juce::Component*)
{
    auto components = list();

    const auto cannotTakeFocus = [this] (juce::Component* component)
    {
        // Null entries are removed here too, so step never dereferences one.
        return component == nullptr || ! component->isShowing() || ! component->isEnabled()
            || (kind == Kind::keyboard && ! component->getWantsKeyboardFocus())
            || (kind == Kind::accessibility && ! component->isAccessible());
    };

    components.erase (std::remove_if (components.begin(), components.end(), cannotTakeFocus), components.end());
    return components;
}

juce::Component* FocusOrder::getDefaultComponent (juce::Component* parent)
{
    const auto components = getAllComponents (parent);
    return components.empty() ? nullptr : components.front();
}

juce::Component* FocusOrder::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* FocusOrder::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}

juce::Component* FocusOrder::step (juce::Component* current, int direction)
{
    const auto components = getAllComponents (nullptr);

    if (components.empty())
        return nullptr;

    const auto count = (int) components.size();
    // A focused child of a listed component matches that component, so the next step leaves the
    // whole listed one.
    const auto at = std::find_if (components.begin(), components.end(), [current] (juce::Component* listed)
    {
        return listed == current || listed->isParentOf (current);
    });

    // From outside the list the first step goes to either end.
    if (at == components.end())
        return direction > 0 ? components.front() : components.back();

    const auto index = (int) (at - components.begin());
    // Adding count before the modulo keeps the index non-negative: with 5 entries at index 0,
    // stepping back gives (0 - 1 + 5) % 5 = 4, the last.
    return components[(size_t) ((index + direction + count) % count)];
}
