#pragma once

#include "platform/Outcome.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The scales the window offers: 100, 125, 150 and 200 %. The user's choice is either one of them or
// "follow the desktop" (no percent), which takes the offered scale nearest to the desktop's own.
namespace WindowScale
{
    inline constexpr int offeredPercents[] = { 100, 125, 150, 200 };

    // nullopt: follow the desktop's scale factor.
    using Choice = std::optional<int>;

    bool isOffered (int percent);

    // The offered percent nearest to a scale factor (1.0 is 100 %); halfway between two, the larger.
    int nearestPercent (double factor);

    // The percent to show at: the choice, or the one nearest to the desktop's factor.
    int percentFor (Choice choice, double desktopFactor);

    // An offered percent written in digits ("125"); nullopt for any other text.
    std::optional<int> percentFromText (const juce::String& text);

    // The choice as text ("auto" or the percent) and back; a text that names no offered percent
    // follows the desktop.
    juce::String toText (Choice choice);
    Choice fromText (const juce::String& text);

    // "100, 125, 150, 200", for messages and help.
    juce::String offeredList();

    // The choice kept in the settings file (key Settings::scaleKey): "auto" (follow the desktop, also
    // when the key is missing or unreadable) or the percent.
    Choice read (juce::ApplicationProperties& settings);

    // Stores the choice and saves the settings file at once (Settings::writeText).
    Outcome<> write (juce::ApplicationProperties& settings, Choice choice);
}
