#include "discovery/SweepAddresses.h"

#include "discovery/DiscoveryProtocol.h"
#include "model/OutsideText.h"
#include "platform/Platform.h"

#include <algorithm>

namespace
{
    void appendOnce (std::vector<juce::String>& list, const juce::String& text)
    {
        if (std::find (list.begin(), list.end(), text) == list.end())
            list.push_back (text);
    }

    juce::String sweepError (const juce::String& problem)
    {
        return "--sweep: " + problem + " (" + SweepAddresses::usage + ", for example --sweep 127.0.0.1)";
    }
}

std::vector<juce::String> listLocalAddresses (const std::vector<juce::String>& systemAddresses)
{
    std::vector<juce::String> usable;

    for (const auto& text : systemAddresses)
    {
        const auto address = parseAddress (text);

        if (address && (*address)[0] != 127)
            appendOnce (usable, formatAddress (*address));
    }

    return usable;
}

std::vector<juce::String> hostAddressesToSweep()
{
    return listLocalAddresses (Platform::hostAddresses());
}

std::vector<juce::String> hostsToProbe (const std::vector<juce::String>& localAddresses)
{
    std::vector<juce::String> hosts;

    for (const auto& text : localAddresses)
    {
        const auto local = parseAddress (text);

        if (! local)
            continue;

        for (int i = 1; i <= 254; ++i)
        {
            if (i == (*local)[3])
                continue;

            auto host = *local;
            host[3] = (std::uint8_t) i;
            hosts.push_back (formatAddress (host));
        }
    }

    return hosts;
}

SweepAddresses::SweepAddresses (const std::vector<juce::String>& addresses)
{
    for (const auto& address : addresses)
        appendOnce (given, address);
}

AddressProvider SweepAddresses::provider() const
{
    if (usesHostAddresses())
        return hostAddressesToSweep;

    return [list = given] { return list; };
}

juce::String SweepAddresses::checkArgumentBytes (int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i)
        if (! OutsideText::isStandard (argv[i]))
            return (i == 0 ? juce::String ("the program's name") : "argument " + juce::String (i))
                 + " is not UTF-8 text (" + usage + ")";

    return {};
}

SweepAddresses::Parsed SweepAddresses::fromArguments (const juce::StringArray& arguments)
{
    const juce::String option ("--sweep");
    std::vector<juce::String> addresses;
    bool seen = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        juce::String list;

        if (argument == option)
        {
            if (i + 1 >= arguments.size())
                return { {}, sweepError ("a list of IPv4 addresses must follow") };

            list = arguments[++i];
        }
        else if (argument.startsWith (option + "="))
        {
            list = argument.fromFirstOccurrenceOf ("=", false, false);
        }
        else
        {
            return { {}, "unknown argument \"" + argument + "\" (" + usage + ")" };
        }

        if (seen)
            return { {}, sweepError ("given more than once") };

        seen = true;

        if (list.trim().isEmpty())
            return { {}, sweepError ("a list of IPv4 addresses must follow") };

        for (const auto& entry : juce::StringArray::fromTokens (list, ",", {}))
        {
            const auto text = entry.trim();
            const auto address = parseAddress (text);

            if (text.isEmpty())
                return { {}, sweepError ("an address is missing in \"" + list + "\"") };

            if (! address)
                return { {}, sweepError ("\"" + text + "\" is not an IPv4 address") };

            addresses.push_back (formatAddress (*address));
        }
    }

    return { SweepAddresses (addresses), {} };
}
