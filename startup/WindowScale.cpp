/*
 * Converts the window scale choice between a percent, the text kept in the settings file and a
 * percent resolved against the desktop's factor. A choice is either an offered percent or nullopt
 * for "follow the desktop". read passes the stored text through fromText, so any text that is not
 * the digits of an offered percent becomes nullopt. write stores toText of the choice.
 */
#include "startup/WindowScale.h"

#include "files/Settings.h"
#include "model/OutsideText.h"

#include <cmath>

namespace WindowScale
{
    namespace
    {
        // Written for nullopt. Reading it back gives nullopt again, because it is not all digits.
        const juce::String followDesktopText ("auto");
    }

    bool isOffered (int percent)
    {
        for (const auto offered : offeredPercents)
            if (offered == percent)
                return true;

        return false;
    }

    int nearestPercent (double factor)
    {
        auto nearest = offeredPercents[0];

        for (const auto offered : offeredPercents)
            if (std::abs (100.0 * factor - offered) <= std::abs (100.0 * factor - nearest))
                nearest = offered;

        return nearest;
    }

    int percentFor (Choice choice, double desktopFactor)
    {
        return choice.has_value() ? *choice : nearestPercent (desktopFactor);
    }

    juce::String toText (Choice choice)
    {
        return choice.has_value() ? juce::String (*choice) : followDesktopText;
    }

    std::optional<int> percentFromText (const juce::String& text)
    {
        const auto trimmed = text.trim();
        // The digits-only check refuses a sign or a suffix ("-100", "200%") before any conversion.
        const auto percent = trimmed.containsOnly ("0123456789") ? OutsideText::wholeNumber (trimmed) : std::nullopt;

        // A whole number that is not offered, such as 175, is refused like any other text.
        if (! percent || ! isOffered (*percent))
            return std::nullopt;

        return percent;
    }

    Choice fromText (const juce::String& text)
    {
        return percentFromText (text);
    }

    juce::String offeredList()
    {
        juce::StringArray texts;

        for (const auto offered : offeredPercents)
            texts.add (juce::String (offered));

        return texts.joinIntoString (", ");
    }

    Choice read (juce::ApplicationProperties& settings)
    {
        return fromText (Settings::readText (settings, Settings::scaleKey));
    }

    Outcome<> write (juce::ApplicationProperties& settings, Choice choice)
    {
        return Settings::writeText (settings, Settings::scaleKey, toText (choice));
    }
}
