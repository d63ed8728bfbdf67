#include "automation/CommandLineOptions.h"

#include "platform/IPv4Address.h"

namespace
{
    // A whole decimal number in 1..65535, or 0.
    int portOf (const juce::String& text)
    {
        if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
            return 0;

        const int port = text.getIntValue();
        return port <= 65535 ? port : 0;
    }
}

namespace CommandLineOptions
{
    std::optional<juce::String> takeValue (juce::StringArray& arguments, int index, const juce::String& name)
    {
        if (arguments[index] == name)
        {
            const bool hasValue = index + 1 < arguments.size();
            const auto value = hasValue ? arguments[index + 1] : juce::String();
            arguments.removeRange (index, hasValue ? 2 : 1);
            return value;
        }

        if (arguments[index].startsWith (name + "="))
        {
            const auto value = arguments[index].fromFirstOccurrenceOf ("=", false, false);
            arguments.remove (index);
            return value;
        }

        return std::nullopt;
    }

    std::optional<juce::String> takeLast (juce::StringArray& arguments, const juce::String& name, bool& seenTwice)
    {
        std::optional<juce::String> last;
        seenTwice = false;

        for (int i = 0; i < arguments.size();)
        {
            if (auto value = takeValue (arguments, i, name))
            {
                seenTwice = seenTwice || last.has_value();
                last = std::move (value);
            }
            else
            {
                ++i;
            }
        }

        return last;
    }

    bool takeFlag (juce::StringArray& arguments, const juce::String& name)
    {
        const auto before = arguments.size();
        arguments.removeString (name);
        return arguments.size() != before;
    }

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
