#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Where the OSC service listens and whom it serves: --osc [ADDR:]PORT (127.0.0.1 unless an address is
// given) and --osc-allow CIDR[,CIDR...]. Loopback senders (127.0.0.0/8) are always served; others only
// when one of the allowed networks holds them.
struct OscOptions
{
    juce::String address = "127.0.0.1";
    int port = 0;   // 0: no OSC

    struct Network
    {
        std::uint32_t base = 0;
        int prefixLength = 32;
    };

    std::vector<Network> allowed;

    bool enabled() const { return port > 0; }
    juce::String endpointText() const { return address + ":" + juce::String (port); }

    // Whether a sender (dotted IPv4 text) is served.
    bool allows (const juce::String& sender) const;

    struct Parsed;

    // The texts of the two options: "[ADDR:]PORT" (empty: no OSC) and "CIDR[,CIDR...]" (may be empty).
    static Parsed fromTexts (const juce::String& endpoint, const juce::String& allowList);

    static constexpr const char* usage = "--osc [ADDR:]PORT [--osc-allow CIDR[,CIDR...]]";
};

struct OscOptions::Parsed
{
    OscOptions options;
    juce::String error;   // empty when the texts were good
};
