#pragma once

#include "platform/Outcome.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Where a sweep looks for devices: around each of a list of the host's IPv4 addresses a.b.c.d, every
// other host a.b.c.1 .. a.b.c.254 is probed.

// Gives the addresses a sweep starts from (dotted text); asked once at the start of every sweep.
using AddressProvider = std::function<std::vector<juce::String>()>;

// The host's usable addresses from a system list: IPv4 only, no 127.x.x.x, each once, in list order.
std::vector<juce::String> listLocalAddresses (const std::vector<juce::String>& systemAddresses);

// The default provider: the host's own usable addresses (Platform::hostAddresses, filtered as above).
std::vector<juce::String> hostAddressesToSweep();

// For each local address a.b.c.d in order: a.b.c.1 .. a.b.c.254 without a.b.c.d. The netmask is not
// consulted. Texts that are not IPv4 addresses add nothing.
std::vector<juce::String> hostsToProbe (const std::vector<juce::String>& localAddresses);

// The choice the user made on the command line: sweep around the host's own addresses (the default) or
// around the addresses given with --sweep ADDR[,ADDR...], loopback included. Set once at start on the
// message thread; the discovery sweeps through its provider.
class SweepAddresses
{
public:
    // The host's own addresses.
    SweepAddresses() = default;

    // The given addresses, in order; duplicates are dropped.
    explicit SweepAddresses (const std::vector<juce::String>& addresses);

    bool usesHostAddresses() const { return given.empty(); }
    const std::vector<juce::String>& givenAddresses() const { return given; }

    // A provider for the discovery: the given list, or hostAddressesToSweep.
    AddressProvider provider() const;

    // The value of the command line's --sweep: ADDR[,ADDR...], dotted IPv4 addresses (loopback
    // allowed). An empty list, an empty entry or a text that is not such an address fails, with a
    // reason meant for the user (the problem only, without the option's name).
    static Outcome<SweepAddresses> fromList (const juce::String& list);

private:
    std::vector<juce::String> given;
};
