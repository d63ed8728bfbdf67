#pragma once

#include <juce_osc/juce_osc.h>

#include <optional>
#include <vector>

// Reads one UDP datagram as OSC 1.0: a message, or a bundle whose messages (nested bundles included)
// come out in order; time tags are not kept. Arguments of types i, f, s and b are read as the
// framework's types; T and F become int 1 and 0, h an int (when it fits), d a float. Anything else (a
// truncated or unpadded field, a missing type tag string, another type, text that is not UTF-8, an
// address the framework refuses or would read with an empty part dropped, nesting deeper than eight
// bundles, more than mostArguments in a message or more than mostMessages in all) makes the whole
// datagram malformed: nothing is returned. Pure; safe on any bytes.
namespace OscDecoder
{
    // What one datagram may carry, so that its decoded form stays small (a few hundred kB at most).
    constexpr int mostArguments = 64;   // in one message
    constexpr int mostMessages = 64;    // in one datagram, over all its bundles


    std::optional<std::vector<juce::OSCMessage>> decode (const void* data, size_t size);
}
