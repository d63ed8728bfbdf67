#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The controls automation reaches on a rack, in the order it lists them: OSC addresses
// (/tarn/rack/R/ch/C/gain, /tarn/rack/R/mono) and the command-line tool's keys (ch3.gain, mono) share
// this one table. A parameter's control is named by ParameterTable; the controls that are no one
// parameter (texts, lamps, the phantom lock, the device name) are named here. Racks are numbered 1..8
// as the setup panel's rack buttons count them, channels 1..8.
namespace ControlTable
{
    // What a control is, and so which values it takes and how it is read.
    enum class Kind
    {
        gain,           // int or float dB of the current input
        input,          // "mic", "line", "di" or int 0..2
        channelSwitch,  // int 0/1 by the interlock rules
        phantomLock,    // int 0/1: the channel refuses phantom power (kept by the rack's MAC address)
        label,          // string, the channel's label
        notes,          // string, the channel's notes
        signal,         // read-only lamp 0..2
        rackSwitch,     // int 0/1 (mono, power, lock)
        headphone,      // int 0..14, the headphone source step
        routing,        // int, the headphone routing word
        status,         // read-only int reported by the rack
        rackMode,       // read-only 0..3: which of the three rack modes is on
        device,         // read-only string, the device name
    };

    struct Control
    {
        const char* name;
        bool perChannel;
        Kind kind;
        int parameter;   // the parameter index (rack-wide) or kind base (per channel); -1 where none
        bool writable;
    };

    // Every control, channel controls first.
    const std::vector<Control>& controls();

    // One control of one rack (1..8), and of one channel (1..8) for channel controls (0 otherwise).
    struct Address
    {
        int rack = 0;
        int channel = 0;
        const Control* control = nullptr;

        bool operator== (const Address&) const = default;
    };

    // An address or key read from text: the address, or why it is not one ("unknown address", "rack out
    // of range (1..8)", ...).
    struct Parsed
    {
        std::optional<Address> address;
        juce::String error;
    };

    constexpr int rackNumbers = 8;
    constexpr int channelNumbers = 8;
    extern const char* const oscPrefix;   // "/tarn/rack/"

    // "/tarn/rack/R/ch/C/NAME" or "/tarn/rack/R/NAME".
    Parsed parseOscAddress (const juce::String& text);

    // "chC.NAME" or "NAME", for a rack given elsewhere.
    Parsed parseKey (const juce::String& text, int rack);

    juce::String oscAddressOf (const Address&);
    juce::String keyOf (const Address&);

    // Every address of one rack, in table order, channel by channel.
    std::vector<Address> addressesOfRack (int rack);
}
