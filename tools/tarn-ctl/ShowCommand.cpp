/*
 * Prints one rack's state for the show command. After connecting, it reads every control through
 * RackControls and builds, in a single pass, both the KEY=VALUE text and a JSON object, then
 * prints whichever --json asks for. Pass 0 fills the rack-wide line and object; each later pass
 * fills one channel's.
 */
#include "Commands.h"
#include "RackArguments.h"

#include "automation/RackControls.h"

#include <iostream>

namespace
{
    const char* const showHelp = R"(usage: tarn-ctl show RACK [--json] [--sweep ADDR[,ADDR...]]

Connects to the rack, waits for its reports and prints its channels and rack-wide settings as the
front panel shows them: the rack-wide line, then one line per channel, each as KEY=VALUE with the
keys that "tarn-ctl set" takes (gain in dB of the channel's current input). --json prints one
object: the rack-wide values, and "channels", an array of eight objects.
)";

    // Strings are written as JSON strings, so a name with blanks stays one value (name="Lead
    // vox"); numbers print as they are.
    juce::String shown (const juce::var& value)
    {
        return value.isString() ? juce::JSON::toString (value) : value.toString();
    }
}

int Commands::show (juce::StringArray arguments)
{
    const auto options = readOptions (arguments, { "--sweep", "--json" });

    if (options.help)
        return help (showHelp);

    if (options.error.isNotEmpty())
        return fail (badInput, options.error);

    if (const auto unknown = unknownOption (arguments); unknown.isNotEmpty())
        return fail (badInput, unknown);

    // Exactly one rack is taken; slots[0] is it.
    if (arguments.size() != 1)
        return fail (badInput, "show takes one RACK (see --help)");

    auto connected = connectRacks (options.sweep, arguments);

    if (connected.exitCode != 0)
        return connected.exitCode;

    const RackControls controls (connected.racks->model());
    const int rack = controls.rackOfSlot (connected.slots[0]);

    auto* rackObject = new juce::DynamicObject();
    juce::Array<juce::var> channels;
    juce::String text;

    // The rack-wide values first (line and object), then one line and one object per channel.
    for (int channel = 0; channel <= ControlTable::channelNumbers; ++channel)
    {
        // The loop runs channelNumbers + 1 passes; pass 0 reuses the rack object, and channel
        // numbers from 1 match the chC keys.
        auto* object = channel == 0 ? rackObject : new juce::DynamicObject();
        juce::String line = channel == 0 ? juce::String ("rack:") : "ch" + juce::String (channel) + ":";

        if (channel != 0)
            object->setProperty ("channel", channel);

        for (const auto& control : ControlTable::controls())
        {
            // Rack-wide controls are read only in pass 0, and per-channel ones only in the channel
            // passes.
            if (control.perChannel != (channel != 0))
                continue;

            const auto value = controls.get ({ rack, channel, &control });
            object->setProperty (control.name, value);
            line << " " << control.name << "=" << shown (value);
        }

        text << line << "\n";

        if (channel != 0)
            channels.add (juce::var (object));
    }

    // ip and mac go into the JSON only; channels is added last, after all channel objects are
    // filled.
    rackObject->setProperty ("ip", connected.racks->model().rack (connected.slots[0]).address.get());
    rackObject->setProperty ("mac", connected.racks->model().rack (connected.slots[0]).macAddress);
    rackObject->setProperty ("channels", channels);

    if (options.json)
        std::cout << juce::JSON::toString (juce::var (rackObject)) << std::endl;
    else
        std::cout << text << std::flush;

    return done;
}
