/*
 * Parses the --osc endpoint and the --osc-allow network list into OscOptions, and decides whether
 * a sender's dotted IPv4 text is served. Addresses become 32-bit numbers with the first byte most
 * significant. A network holds an address when both agree on the bits its prefix keeps.
 */
#include "automation/OscOptions.h"

#include "automation/CommandLineOptions.h"
#include "platform/IPv4Address.h"

namespace
{
    std::uint32_t numberOf (const IPv4Bytes& bytes)
    {
        return ((std::uint32_t) bytes[0] << 24) | ((std::uint32_t) bytes[1] << 16) | ((std::uint32_t) bytes[2] << 8) | bytes[3];
    }

    std::uint32_t maskOf (int prefixLength)
    {
        return prefixLength == 0 ? 0u : ~0u << (32 - prefixLength);
    }

    bool contains (const OscOptions::Network& network, std::uint32_t address)
    {
        return (address & maskOf (network.prefixLength)) == (network.base & maskOf (network.prefixLength));
    }

    const OscOptions::Network loopback { 0x7F000000u, 8 };

    juce::String oscError (const char* option, const juce::String& problem)
    {
        return juce::String (option) + ": " + problem + " (" + OscOptions::usage + ", for example --osc 9000)";
    }
}

bool OscOptions::allows (const juce::String& sender) const
{
    const auto parsed = parseAddress (sender);

    if (! parsed)
        return false;

    const auto address = numberOf (*parsed);

    if (contains (loopback, address))
        return true;

    for (const auto& network : allowed)
        if (contains (network, address))
            return true;

    return false;
}

OscOptions::Parsed OscOptions::fromTexts (const juce::String& endpoint, const juce::String& allowList)
{
    OscOptions options;

    // An empty endpoint leaves the port at 0, so the service stays disabled, but the allow list is
    // still checked.
    if (endpoint.isNotEmpty())
        if (const auto problem = CommandLineOptions::parseEndpoint (endpoint, options.address, options.port); problem.isNotEmpty())
            return { {}, oscError ("--osc", problem) };

    for (const auto& entry : juce::StringArray::fromTokens (allowList, ",", {}))
    {
        const auto text = entry.trim();
        const auto address = parseAddress (text.upToFirstOccurrenceOf ("/", false, false));
        const auto lengthText = text.contains ("/") ? text.fromFirstOccurrenceOf ("/", false, false) : juce::String ("32");
        // An entry without a slash counts as a single host (/32). A length that is not one or two
        // digits becomes -1 and so an error, as does the empty length after a trailing slash.
        const int length = lengthText.containsOnly ("0123456789") && lengthText.length() <= 2 ? lengthText.getIntValue() : -1;

        if (! address || lengthText.isEmpty() || length < 0 || length > 32)
            return { {}, oscError ("--osc-allow", "\"" + text + "\" is not an IPv4 network such as 192.168.1.0/24") };

        // The base is kept as given; host bits below the prefix are masked off only when
        // comparing.
        options.allowed.push_back ({ numberOf (*address), length });
    }

    return { options, {} };
}
