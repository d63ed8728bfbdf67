#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

// IPv4 addresses in the dotted form, read and written alike on every system (the systems' own
// readers differ; see parseAddress).
using IPv4Bytes = std::array<std::uint8_t, 4>;

// Four bytes as decimal numbers joined by "." (192.168.1.20), the first byte first.
juce::String formatAddress (const IPv4Bytes& address);

// The reverse of formatAddress: exactly four decimal numbers 0..255 joined by "."; nothing otherwise.
std::optional<IPv4Bytes> parseAddress (const juce::String& text);
