#pragma once

#include "model/RelaxedAtomic.h"
#include "model/SharedText.h"

#include <juce_core/juce_core.h>

#include <cstdint>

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

constexpr int rackSlotCount = 8;
constexpr int channelCount = 8;
constexpr int rackWideFlag = 8;        // changeFlags entry for the rack-wide settings
constexpr int noRack = 8;              // rack index of the spare record shown while nothing is selected
constexpr int rackIndexCount = 9;      // slots 0..7 and the spare record

using Flag = RelaxedAtomic<std::uint8_t>;
using Value = RelaxedAtomic<std::int32_t>;

// One rack slot (or the spare record). The strings other than address are read and written only on
// the message thread; address is assigned on the message thread and copied by the slot's worker.
struct RackRecord
{
    juce::String deviceName;
    SharedText address;
    juce::String macAddress;
    juce::String channelLabel[channelCount];
    juce::String channelNotes[channelCount];
    Value values[Param::valueCount];
};

// changeFlags value while the slot's worker builds and sends the command of that entry (1: a change
// waits to be sent, 0: nothing to send).
constexpr std::uint8_t changeBeingSent = 2;

// The single shared model of everything known about the racks. There is no lock: every int and byte
// field is a relaxed atomic, and the threads rely only on this order: a user-side writer stores the
// value before it sets a change or request flag; a worker marks a change flag as being sent before it
// reads the values it sends, and clears it after the send unless it was set again meanwhile; the
// network control panel stores the address before it sets reconnectRequest.
//
// A report never overwrites a value whose change flag is set (pending or being sent). The reading
// thread applies a report field by field: it reads the field, then the flag, and replaces the field
// only if it still holds what was read. The value operations below set the flag before the value as
// well as after it, so a change made while a report is being applied is never lost to it.
//
// Threads: message thread (panels, network control panel, store and label files), the eight rack
// workers (their own slot's flags, commsConnected, signalLeds, actionRequest) and the connections'
// reading threads (their slot's values and signalLeds; a report never touches a change flag).
class RackModel
{
public:
    RackModel() { reset(); }
    RackModel (const RackModel&) = delete;
    RackModel& operator= (const RackModel&) = delete;

    // Gives every field its start value: all slots empty, no rack selected.
    void reset();

    // The value operations run on the message thread; each refuses to act while selectedRack is
    // noRack (whatever rack index it is given).
    void toggleValue (int parameter, int rack);
    void cycleValue (int parameter, int count, int rack);
    void setValue (int parameter, int value, int rack);

    // values[selectedRack][parameter] for 0..94, else 0.
    int valueOf (int parameter) const;

    // The change flag that a parameter's write marks: its channel below 80, the rack-wide entry for
    // 80..93, entry 0 for the spare index 94.
    static int flagSlotOf (int parameter);
    static int channelOf (int parameter) { return flagSlotOf (parameter); }

    bool rackSelected() const { return selectedRack != noRack; }

    // Message thread only.
    juce::String savedMacAddress[rackSlotCount];

    RelaxedAtomic<std::int32_t> discoveryIndex[rackIndexCount];
    RelaxedAtomic<std::int32_t> slotOfEntry[rackIndexCount];
    Flag changeFlags[rackIndexCount][rackIndexCount];
    Flag holdConsumed[channelCount];
    Flag signalLeds[rackIndexCount][channelCount];
    Flag reconnectRequest[rackIndexCount];
    Flag infoRequest[rackIndexCount];
    Flag justConnected[rackIndexCount];
    Flag globalsPushRequest[rackIndexCount];
    RackRecord racks[rackIndexCount];
    RelaxedAtomic<std::int32_t> entryOfButton[rackIndexCount];
    Flag actionRequest;
    RelaxedAtomic<std::int32_t> rackCount;
    RelaxedAtomic<std::int32_t> selectedRack;
    Flag channelPanelRefresh;

private:
    void markChanged (int parameter, int rack) { changeFlags[rack][flagSlotOf (parameter)] = 1; }
    void writeChange (int parameter, int value, int rack);
};
