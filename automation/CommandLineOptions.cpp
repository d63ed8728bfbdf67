/*
 * Splits an endpoint text at its last colon into address and port and checks each part. The
 * outputs are written only once both parts pass, so a rejected text leaves address and port
 * unchanged.
 */
#include "automation/CommandLineOptions.h"

#include "platform/IPv4Address.h"

namespace
{
    // A whole decimal number in 1..65535, or 0.
    int portOf (const juce::String& text)
    {
        // Allows at most five digits, so "65536" passes this check and is refused below. Signs,
        // spaces and "0" all yield 0.
        if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
            return 0;

        const int port = text.getIntValue();
        return port <= 65535 ? port : 0;
    }
}

namespace CommandLineOptions
{
    juce::String parseEndpoint (const juce::String& text, juce::String& address, int& port)
    {
        const bool hasAddress = text.contains (":");
        const auto portText = hasAddress ? text.fromLastOccurrenceOf (":", false, false) : text;
        const int number = portOf (portText.trim());

        if (number == 0)
            return "\"" + portText + "\" is not a port number 1..65535";

        if (hasAddress)
        {
            const auto addressText = text.upToLastOccurrenceOf (":", false, false).trim();
            const auto parsed = parseAddress (addressText);

            if (! parsed)
                return "\"" + addressText + "\" is not an IPv4 address";

            address = formatAddress (*parsed);
        }

        port = number;
        return {};
    }
}
