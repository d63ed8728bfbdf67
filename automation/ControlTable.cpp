/*
 * Holds the one static table of automation controls and converts between Address values and their
 * two text forms, OSC paths and command-line keys. Both parsers reduce their text to an optional
 * channel text, a control name and a rack number, then share controlOf. Addresses point into the
 * table, which is built once and never changes, so those pointers stay valid and equal addresses
 * name the same entry.
 */
#include "automation/ControlTable.h"

#include "model/ParameterTable.h"

namespace ControlTable
{
    const char* const oscPrefix = "/tarn/rack/";

    namespace
    {
        // The first entry whose name and channel-ness both match wins, so a channel control's name
        // used without a channel finds nothing.
        const Control* findControl (const juce::String& name, bool perChannel)
        {
            for (const auto& control : controls())
                if (control.perChannel == perChannel && name == control.name)
                    return &control;

            return nullptr;
        }

        // A whole decimal number 1..limit, or 0.
        int numberIn (const juce::String& text, int limit)
        {
            // Allows at most two digits, enough for the limit of 8. "08" reads as 8, while "0" or
            // "9" give 0, which callers treat as out of range.
            if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789"))
                return 0;

            const int number = text.getIntValue();
            return number >= 1 && number <= limit ? number : 0;
        }

        juce::String rangeError (const char* what, int limit)
        {
            return juce::String (what) + " out of range (1.." + juce::String (limit) + ")";
        }

        Parsed controlOf (const juce::String& channelText, const juce::String& name, int rack)
        {
            // An empty channel text means a rack control. A given channel must be 1..8 before the
            // name is looked up, so "ch9.gain" reports the range rather than an unknown name.
            const bool perChannel = channelText.isNotEmpty();
            const int channel = perChannel ? numberIn (channelText, channelNumbers) : 0;

            if (perChannel && channel == 0)
                return { std::nullopt, rangeError ("channel", channelNumbers) };

            if (const auto* control = findControl (name, perChannel))
                return { Address { rack, channel, control }, {} };

            return { std::nullopt, "unknown " + juce::String (perChannel ? "channel control" : "rack control") + " \""
                                       + name + "\"" };
        }
    }

    const std::vector<Control>& controls()
    {
        // A control of one parameter (a rack-wide index or a channel kind's base) takes its name from
        // the parameter table; the gain (of whichever input is chosen) takes the mic gain's.
        const auto ofParameter = [] (Kind kind, int parameter, bool writable)
        {
            // A parameter index below channelParameterCount marks a channel control, so perChannel
            // follows from the parameter table's layout instead of being written in each row.
            return Control { ParameterTable::of (parameter).controlKey, parameter < Param::channelParameterCount,
                             kind, parameter, writable };
        };

        // A function-local static, initialised once on the first call in a thread-safe way. Its
        // row order is the order addressesOfRack lists controls in.
        static const std::vector<Control> table {
            { ParameterTable::of (Param::micGain).controlKey, true, Kind::gain, -1, true },
            ofParameter (Kind::input, Param::inputSelect, true),
            ofParameter (Kind::channelSwitch, Param::phantom, true),
            ofParameter (Kind::channelSwitch, Param::pad, true),
            ofParameter (Kind::channelSwitch, Param::lowZ, true),
            ofParameter (Kind::channelSwitch, Param::phase, true),
            ofParameter (Kind::channelSwitch, Param::front, true),
            ofParameter (Kind::channelSwitch, Param::filter, true),
            { "phantomlock", true, Kind::phantomLock, -1, true },
            { "name", true, Kind::label, -1, true },
            { "notes", true, Kind::notes, -1, true },
            { "signal", true, Kind::signal, -1, false },
            ofParameter (Kind::rackSwitch, Param::mono, true),
            ofParameter (Kind::rackSwitch, Param::unitLock, true),
            ofParameter (Kind::rackSwitch, Param::power, true),
            ofParameter (Kind::headphone, Param::headphoneSourceStep, true),
            ofParameter (Kind::routing, Param::headphoneRouting, true),
            ofParameter (Kind::status, Param::sampleRate, false),
            ofParameter (Kind::status, Param::syncSource, false),
            ofParameter (Kind::status, Param::usb, false),
            ofParameter (Kind::status, Param::dante, false),
            ofParameter (Kind::status, Param::adat, false),
            ofParameter (Kind::rackMode, Param::rackMode1, false),
            { "device", false, Kind::device, -1, false },
            ofParameter (Kind::status, Param::commsConnected, false),
        };

        return table;
    }

    Parsed parseOscAddress (const juce::String& text)
    {
        if (! text.startsWith (oscPrefix))
            return { std::nullopt, "unknown address" };

        // For example, "/tarn/rack/3/ch/2/NAME" leaves the parts 3, ch, 2 and NAME, while
        // "/tarn/rack/3/NAME" leaves two parts.
        const auto parts = juce::StringArray::fromTokens (text.substring ((int) strlen (oscPrefix)), "/", {});
        const bool perChannel = parts.size() == 4 && parts[1] == "ch";

        if (parts.size() != 2 && ! perChannel)
            return { std::nullopt, "unknown address" };

        const int rack = numberIn (parts[0], rackNumbers);

        if (rack == 0)
            return { std::nullopt, rangeError ("rack", rackNumbers) };

        auto parsed = controlOf (perChannel ? parts[2] : juce::String(), parts[parts.size() - 1], rack);

        // OSC senders get only "unknown address" for an unknown name, while range errors keep
        // their detail.
        if (! parsed.address && parsed.error.startsWith ("unknown"))
            parsed.error = "unknown address";

        return parsed;
    }

    Parsed parseKey (const juce::String& text, int rack)
    {
        // "ch3.gain" splits into the channel text "3" and the name "gain". A key that starts with
        // "ch" but has no dot is looked up as a rack control name.
        if (text.startsWith ("ch") && text.contains ("."))
            return controlOf (text.substring (2).upToFirstOccurrenceOf (".", false, false),
                              text.fromFirstOccurrenceOf (".", false, false), rack);

        return controlOf ({}, text, rack);
    }

    juce::String oscAddressOf (const Address& a)
    {
        auto text = oscPrefix + juce::String (a.rack) + "/";

        if (a.control->perChannel)
            text << "ch/" << a.channel << "/";

        return text + a.control->name;
    }

    juce::String keyOf (const Address& a)
    {
        return a.control->perChannel ? "ch" + juce::String (a.channel) + "." + a.control->name
                                     : juce::String (a.control->name);
    }

    // Lists controls channel-major: every channel control of channel 1, then of channel 2 through
    // 8, then each rack control once with channel 0.
    std::vector<Address> addressesOfRack (int rack)
    {
        std::vector<Address> all;

        for (int channel = 1; channel <= channelNumbers; ++channel)
            for (const auto& control : controls())
                if (control.perChannel)
                    all.push_back ({ rack, channel, &control });

        for (const auto& control : controls())
            if (! control.perChannel)
                all.push_back ({ rack, 0, &control });

        return all;
    }
}
