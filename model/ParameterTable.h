#pragma once

#include <juce_core/juce_core.h>

// The channels of a rack.
constexpr int channelCount = 8;

// Parameter indices into RackRecord::values. 0..79 are ten kinds of channel control, eight each
// (kind base + channel); 80..93 are rack-wide; 94 is spare.
namespace Param
{
    enum : int
    {
        micGain = 0,
        lineGain = 8,
        diGain = 16,
        phantom = 24,
        pad = 32,
        lowZ = 40,
        phase = 48,
        inputSelect = 56,
        front = 64,
        filter = 72,
        sampleRate = 80,
        mono = 81,
        syncSource = 82,
        headphoneSourceStep = 83,
        headphoneRouting = 84,
        power = 85,
        usb = 86,
        dante = 87,
        commsConnected = 88,
        unitLock = 89,
        rackMode1 = 90,
        rackMode2 = 91,
        rackMode3 = 92,
        adat = 93,
        spare = 94
    };

    constexpr int channelParameterCount = 80;
    constexpr int valueCount = 95;
}

// The values a command to a rack (and a store) may carry, as they are shown: model value 0 stands for
// lowest, so a gain's range is in dB of its input and every other range starts at 0. Empty (highest
// below lowest) for the values that are never sent: what the rack reports, and power, which the
// model keeps alone.
struct ValueRange
{
    int lowest = 0;
    int highest = -1;

    constexpr bool isEmpty() const { return highest < lowest; }

    // The largest model value: 50 for the mic gain's 20..70 dB; -1 when empty.
    constexpr int highestValue() const { return isEmpty() ? -1 : highest - lowest; }
};

// Everything the application calls one parameter, and the values it takes. A channel kind has one row
// for its eight channels; in its identifier and display name '#' stands for the channel number 1..8.
// An empty text: the parameter has no such name.
struct ParameterRow
{
    int parameter;              // the key: a rack-wide index, or a channel kind's base
    const char* identifier;     // short identifier: "MicGain#", "HPSource"
    const char* displayName;    // component name and tooltip: "Mic Gain Ch#", "Power"
    const char* controlKey;     // OSC address and command-line key: "gain", "mono"
    const char* storeName;      // a value in a store, as its changes are listed: "mic gain"
    ValueRange range;
};

namespace ParameterTable
{
    // In Param order: the ten channel kinds, then every rack-wide index.
    inline constexpr ParameterRow rows[] = {
        { Param::micGain, "MicGain#", "Mic Gain Ch#", "gain", "mic gain", { 20, 70 } },
        { Param::lineGain, "LineGain#", "Line Gain Ch#", "gain", "line gain", { -20, 20 } },
        { Param::diGain, "DiGain#", "Di Gain Ch#", "gain", "di gain", { 30, 60 } },
        { Param::phantom, "Phantom#", "48v Phantom Ch#", "phantom", "phantom", { 0, 1 } },
        { Param::pad, "Pad#", "Pad Ch#", "pad", "pad", { 0, 1 } },
        { Param::lowZ, "LowZ#", "Low Z Ch#", "lowz", "lowz", { 0, 1 } },
        { Param::phase, "Phz#", "Phase Ch# ", "phase", "phase", { 0, 1 } },
        { Param::inputSelect, "IP#", "Input Select Ch#", "input", "input", { 0, 2 } },
        { Param::front, "Fnt#", "Front Ch#", "front", "front", { 0, 1 } },
        { Param::filter, "Flt#", "Filter Ch#", "filter", "filter", { 0, 1 } },
        { Param::sampleRate, "SampleRt", "Sample Rate", "samplerate", "", {} },
        { Param::mono, "Mono", "Mono", "mono", "", { 0, 1 } },
        { Param::syncSource, "Sync", "Sync Source", "sync", "", {} },
        { Param::headphoneSourceStep, "HPSource", "Headphones Source", "headphone", "", { 0, 14 } },
        { Param::headphoneRouting, "HPLevel", "Headphones Level", "routing", "", { 0, 0xFFFF } },
        { Param::power, "Power", "Power", "power", "", {} },
        { Param::usb, "USB", "USB", "usb", "", {} },
        { Param::dante, "Dante", "Dante", "dante", "", {} },
        { Param::commsConnected, "COMMS", "COMMS Connected", "connected", "", {} },
        { Param::unitLock, "", "", "lock", "", { 0, 1 } },
        { Param::rackMode1, "Lock", "Lock unit controls", "mode", "", {} },
        { Param::rackMode2, "set", "Rack action", "mode", "", {} },
        { Param::rackMode3, "", "", "mode", "", {} },
        { Param::adat, "ADAT", "ADAT", "adat", "", {} },
        { Param::spare, "", "", "", "", {} },
    };

    constexpr int channelKindCount = Param::channelParameterCount / channelCount;

    // The row of a parameter index 0..94, or nullptr outside.
    constexpr const ParameterRow* rowOf (int parameter)
    {
        if (parameter < 0 || parameter >= Param::valueCount)
            return nullptr;

        return parameter < Param::channelParameterCount
                   ? &rows[parameter / channelCount]
                   : &rows[channelKindCount + parameter - Param::channelParameterCount];
    }

    // The row of an index that has one.
    constexpr const ParameterRow& of (int parameter) { return *rowOf (parameter); }

    // Every row sits where its key looks it up.
    constexpr bool keysMatch()
    {
        for (int parameter = 0; parameter < Param::valueCount; ++parameter)
        {
            const int key = parameter < Param::channelParameterCount ? parameter - parameter % channelCount : parameter;

            if (rowOf (parameter)->parameter != key)
                return false;
        }

        return std::size (rows) == channelKindCount + Param::valueCount - Param::channelParameterCount;
    }

    static_assert (keysMatch(), "ParameterTable::rows must list every parameter once, in Param order");

    // A parameter's display name, a channel's with its number ("Mic Gain Ch3"); empty for none.
    juce::String displayNameOf (int parameter);
}
