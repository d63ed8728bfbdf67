/*
 * Turns local or user-given IPv4 addresses into the hosts a sweep probes. System addresses are
 * filtered to usable ones, and each local address is expanded into the other hosts sharing its
 * first three bytes. A SweepAddresses holds a deduplicated user list. Its provider either copies
 * that list or asks the platform afresh on each call. The command-line value is parsed and
 * reformatted into such a list.
 */
#include "discovery/SweepAddresses.h"

#include "platform/IPv4Address.h"
#include "platform/Platform.h"

#include <algorithm>

namespace
{
    void appendOnce (std::vector<juce::String>& list, const juce::String& text)
    {
        if (std::find (list.begin(), list.end(), text) == list.end())
            list.push_back (text);
    }
}

std::vector<juce::String> listLocalAddresses (const std::vector<juce::String>& systemAddresses)
{
    std::vector<juce::String> usable;

    for (const auto& text : systemAddresses)
    {
        const auto address = parseAddress (text);

        // Non-IPv4 texts parse to nothing and drop out. A first byte of 127 excludes the whole
        // loopback range. Duplicates are compared on the formatted text.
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

    // The list is captured by copy, so the provider stays valid after this object is gone.
    return [list = given] { return list; };
}

Outcome<SweepAddresses> SweepAddresses::fromList (const juce::String& list)
{
    if (list.trim().isEmpty())
        return Failure { "a list of IPv4 addresses must follow" };

    std::vector<juce::String> addresses;

    for (const auto& entry : juce::StringArray::fromTokens (list, ",", {}))
    {
        const auto text = entry.trim();
        const auto address = parseAddress (text);

        // This check runs before the parse result is used, so ",," reports a missing address, not
        // a bad one.
        if (text.isEmpty())
            return Failure { "an address is missing in \"" + list + "\"" };

        if (! address)
            return Failure { "\"" + text + "\" is not an IPv4 address" };

        addresses.push_back (formatAddress (*address));
    }

    // The constructor drops any repeats among the reformatted addresses.
    return SweepAddresses (addresses);
}
