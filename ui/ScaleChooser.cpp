/*
 * Offers a fixed list of window scales in a ComboBox and maps between item ids and
 * WindowScale::Choice. The id of the desktop item is 1, and the offered percents follow as 2, 3, …
 * in array order. setChoice shows a choice silently, so onChoice fires only for the user's picks.
 */
#include "ui/ScaleChooser.h"

namespace
{
    // Item ids: 1 follows the desktop, then one per offered percent in order.
    constexpr int followDesktopId = 1;

    // Counts through offeredPercents: the first percent gets id 2, the second id 3. A choice not
    // in the list maps to the desktop item.
    int idOf (WindowScale::Choice choice)
    {
        int id = followDesktopId;

        for (const auto percent : WindowScale::offeredPercents)
        {
            ++id;

            if (choice == percent)
                return id;
        }

        return followDesktopId;
    }
}

ScaleChooser::ScaleChooser()
{
    caption.setFont (juce::Font (15.0f));
    caption.setColour (juce::Label::textColourId, juce::Colour (0xFFF0F8FF));
    caption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (caption);

    list.addItem (TRANS ("Desktop"), followDesktopId);

    for (const auto percent : WindowScale::offeredPercents)
        list.addItem (juce::String (percent) + " %", idOf (percent));

    list.setTitle (TRANS ("Window scale"));
    list.setSelectedId (followDesktopId, juce::dontSendNotification);
    list.addListener (this);
    addAndMakeVisible (list);

    setSize (width, height);
}

void ScaleChooser::resized()
{
    auto area = getLocalBounds();
    caption.setBounds (area.removeFromLeft (48));
    list.setBounds (area);
}

void ScaleChooser::setChoice (WindowScale::Choice choice)
{
    list.setSelectedId (idOf (choice), juce::dontSendNotification);
}

WindowScale::Choice ScaleChooser::getChoice() const
{
    // Reverses idOf: id 3 gives index 1, the second offered percent. The desktop id gives −1,
    // which fails the check and returns a default Choice.
    const auto index = list.getSelectedId() - followDesktopId - 1;

    if (juce::isPositiveAndBelow (index, (int) std::size (WindowScale::offeredPercents)))
        return WindowScale::offeredPercents[index];

    return {};
}

void ScaleChooser::comboBoxChanged (juce::ComboBox*)
{
    // onChoice may be unset; the choice is then only shown.
    if (onChoice)
        onChoice (getChoice());
}
