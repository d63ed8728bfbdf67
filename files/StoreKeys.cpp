/*
 * Builds the key index in one scan. The constructor sets every entry to none, then passes each
 * "Rack " to noteRack, which checks the bytes around it and records the first position of each key
 * it finds.
 */
#include "files/StoreKeys.h"

#include <algorithm>

namespace
{
    bool digitBelowEight (char c) { return c >= '0' && c <= '7'; }

    bool startsWith (std::string_view text, size_t at, std::string_view prefix)
    {
        // The start is clamped because string_view::compare throws when the start is past the end.
        // At the end of the text, the compare simply fails.
        return text.compare (std::min (at, text.size()), prefix.size(), prefix) == 0;
    }

    void keepFirst (size_t& first, size_t at)
    {
        if (first == StoreKeys::none)
            first = at;
    }
}

StoreKeys::StoreKeys (std::string_view text)
{
    macKeys.fill (none);
    dataKeys.fill (none);
    beginMarkers.fill (none);
    endMarkers.fill (none);

    for (auto at = text.find ("Rack "); at != none; at = text.find ("Rack ", at + 1))
        noteRack (text, at);
}

size_t StoreKeys::recordIndex (Record record, int section, int channel)
{
    // Labels take indices 0..63 and notes take 64..127. For example, notes in section 2, channel 5
    // give (1 × 8 + 2) × 8 + 5 = 85.
    return (size_t) (((record == Record::label ? 0 : 1) * sections + section) * channels + channel);
}

size_t StoreKeys::beginMarker (Record record, int section, int channel) const
{
    return beginMarkers[recordIndex (record, section, channel)];
}

size_t StoreKeys::endMarker (Record record, int section, int channel) const
{
    return endMarkers[recordIndex (record, section, channel)];
}

// Looks at what surrounds one "Rack " at `at`: "Rack k " followed by "Mac Address ", "Data " or
// "<#Label c Begin#> ", and "<#" before it followed by "Label c End#>" (or the same with "Notes").
void StoreKeys::noteRack (std::string_view text, size_t at)
{
    const auto afterRack = at + 5;

    if (afterRack + 1 >= text.size() || ! digitBelowEight (text[afterRack]) || text[afterRack + 1] != ' ')
        return;

    const int section = text[afterRack] - '0';
    const auto rest = afterRack + 2;

    if (startsWith (text, rest, "Mac Address "))
        keepFirst (macKeys[(size_t) section], at);
    else if (startsWith (text, rest, "Data "))
        keepFirst (dataKeys[(size_t) section], at);

    for (const auto record : { Record::label, Record::notes })
    {
        const std::string_view name = record == Record::label ? "Label " : "Notes ";

        // For a begin marker the recorded position is that of "Rack ". The channel digit sits 8
        // bytes after "<#".
        if (startsWith (text, rest, "<#") && startsWith (text, rest + 2, name)
             && rest + 8 < text.size() && digitBelowEight (text[rest + 8])
             && startsWith (text, rest + 9, " Begin#> "))
            keepFirst (beginMarkers[recordIndex (record, section, text[rest + 8] - '0')], at);

        // An end marker starts with the "<#" two bytes before "Rack ", so that position is the one
        // recorded.
        if (at >= 2 && startsWith (text, at - 2, "<#") && startsWith (text, rest, name)
             && rest + 6 < text.size() && digitBelowEight (text[rest + 6])
             && startsWith (text, rest + 7, " End#>"))
            keepFirst (endMarkers[recordIndex (record, section, text[rest + 6] - '0')], at - 2);
    }
}
