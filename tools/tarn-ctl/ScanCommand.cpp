/*
 * The scan command: reads --sweep and --json, sweeps with no racks named so that whole networks
 * are swept, and prints every device found as tab-separated lines or as one JSON array. A scan
 * that finds nothing still exits with done, and a hint goes to stderr.
 */
#include "Commands.h"
#include "HeadlessRacks.h"

#include <iostream>

namespace
{
    const char* const scanHelp = R"(usage: tarn-ctl scan [--sweep ADDR[,ADDR...]] [--json]

Sweeps the local networks as the application does and lists every device that answered: name,
type, IP address, MAC address and firmware version, one device a line (or a JSON array with
--json). --sweep sweeps around the given addresses instead of the host's own.
)";

    juce::var deviceJson (const DeviceRecord& device)
    {
        // The var takes ownership of the object through JUCE's reference counting.
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", device.name());
        object->setProperty ("type", DeviceType::displayName (device.deviceType()));
        object->setProperty ("ip", formatAddress (device.ipAddress()));
        object->setProperty ("mac", formatMac (device.mac()));
        object->setProperty ("firmware", device.firmwareVersion());
        return juce::var (object);
    }
}

int Commands::scan (juce::StringArray arguments)
{
    const auto options = readOptions (arguments, { "--sweep", "--json" });

    if (options.help)
        return help (scanHelp);

    if (options.error.isNotEmpty())
        return fail (badInput, options.error);

    // Leftover arguments: the first one that looks like an option is named; otherwise the
    // complaint is that racks were given.
    if (! arguments.isEmpty())
        return fail (badInput, unknownOption (arguments).isNotEmpty() ? unknownOption (arguments)
                                                                      : "scan takes no racks (see --help)");

    // With no racks named, placesFor always sweeps: the host's own networks, or the ones given
    // with --sweep.
    HeadlessRacks racks (options.sweep, {});

    if (! racks.sweep())
        return fail (unreachable, "the sweep did not end in time");

    if (options.json)
    {
        juce::Array<juce::var> list;

        for (const auto& device : racks.found())
            list.add (deviceJson (device));

        // An empty result prints an empty JSON array.
        std::cout << juce::JSON::toString (juce::var (list)) << std::endl;
        return done;
    }

    for (const auto& device : racks.found())
        std::cout << device.name() << "\t" << DeviceType::displayName (device.deviceType()) << "\t"
                  << formatAddress (device.ipAddress()) << "\t" << formatMac (device.mac()) << "\tfirmware "
                  << device.firmwareVersion() << "\n";

    // The hint goes to stderr so that stdout holds only the list; the exit code stays done.
    if (racks.found().empty())
        std::cerr << "tarn-ctl: no device answered (try --sweep with an address on the racks' network)" << std::endl;

    return done;
}
