#pragma once

#include "automation/ControlTable.h"

#include <optional>
#include <string_view>

// Reads the page's edit messages, one JSON object per WebSocket message:
//   {"rack": 1, "key": "ch3.pad", "value": 1}
// rack 1..8 as the rack buttons count them, key as the command-line tool names controls (ControlTable),
// value a number or a string. Anything else (other fields, other types, texts that are not standard
// UTF-8, more than maximumSize bytes, nesting) is refused with the reason. Pure; any thread.
namespace WebMessageDecoder
{
    constexpr size_t maximumSize = 2048;

    struct Edit
    {
        ControlTable::Address address;
        juce::var value;
    };

    struct Decoded
    {
        std::optional<Edit> edit;
        juce::String error;   // empty when edit holds the message
    };

    Decoded decode (std::string_view text);
}
