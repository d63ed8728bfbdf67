#pragma once

#include "discovery/SweepAddresses.h"
#include "session/RackSession.h"

#include <chrono>
#include <vector>

// The racks a command works on, reached through a rack session without a window: the racks named on
// the command line found (those named by IP address probed there directly, the others by a sweep by
// the application's rules) and ticked for control, and waits on the message loop for what the command
// needs (the sweep's end, the connections and the racks' first reports, every command sent). The
// workers connect at once: the application's start delay is no rule of the tool. The session neither reads nor writes the application's remembered
// racks and never pushes rack-wide settings of its own; it shares the per-rack label files.
// Message thread (the tool's main thread) only.
class HeadlessRacks
{
public:
    // Sweeps the networks of the given addresses (the host's own by default), or none when every rack
    // named is an IP address; the racks named by IP address are probed there in any case.
    HeadlessRacks (const SweepAddresses&, const juce::StringArray& racks);

    RackSession& session() { return rackSession; }
    RackModel& model() { return rackSession.model(); }

    // Waits for the end of the sweep that the session starts when it is made. False when it did not
    // end in time.
    bool sweep();

    // The racks found by the last sweep.
    const std::vector<DeviceRecord>& found() const { return rackSession.devices(); }

    // The row of a found rack given as an IP address, a MAC address or a device name; -1 when none.
    int rowOf (const juce::String& rack) const;

    // Ticks the given rows (found racks), waits until each has a slot, is connected and has reported
    // every channel and its rack-wide state, and loads the racks' label files. Returns an empty text,
    // or which rack could not be reached.
    juce::String connect (const std::vector<int>& rows);

    // The slot of a found row once connected, -1 before.
    int slotOfRow (int row) const;

    // Waits until no change of the given slots waits to be sent. False when that did not happen in time.
    bool waitUntilSent (const std::vector<int>& slots);

    // Runs the message loop until the condition holds or the time is up; whether it held.
    bool runUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline);

    // Names a row in messages: "NAME (IP)".
    juce::String describe (int row) const;

private:
    RackSession rackSession;
};
