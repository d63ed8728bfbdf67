#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "model/RackModel.h"

#include <array>
#include <vector>

// Mapping the racks that the user ticked in the network control panel onto the model's eight rack
// slots. Message thread only.

// The network control panel has eight rack rows; row i shows record i of its list copy, and its tick box
// says whether the user wants that record controlled.
constexpr int rackRowCount = 8;
using RackRowTicks = std::array<bool, rackRowCount>;

// The number in a name that orders the setup panel's rack buttons: at the first decimal digit that is
// not the last character, that digit, or the two-digit number when the next character is a digit too
// (0..99); 100 when there is no such digit ("Rack 12" 12, "2260 ZAR" 22, "Rack 7" 100).
int namePriority (const juce::String& name);

// One assignment pass over the panel's list copy (n = deviceCopy.size() records, possibly none).
//
// - On the first call with at least one record (firstRefresh true), ticks every row whose record's MAC
//   text is among the model's savedMacAddress texts and sets firstRefresh to false. The panel then shows
//   these ticks (without a change notification).
// - A record is selected when it is a rack (device type 1) and its row is ticked; only records 0..7 have
//   rows.
// - Clears slotOfEntry and entryOfButton; orders the selected racks for the rack buttons by
//   namePriority (entryOfButton); gives each selected rack, in list order, a slot: the slot that holds
//   its MAC text, else the first empty slot, else the first slot whose MAC text belongs to no listed
//   record, else the highest slot not yet given out in this pass (slot 7 when free). For each it writes
//   slotOfEntry, the slot's name and MAC texts, its address with reconnectRequest unless the slot
//   already held that rack at that address (a rack ticked again, or another rack ticked, leaves the
//   connections of the others alone), then discoveryIndex and rackCount. Last, the slots given to no
//   rack get discoveryIndex -1 (their workers disconnect).
// - Selects slotOfEntry[0], or noRack when no rack was assigned.
void assignRackSlots (RackModel& model, const std::vector<DeviceRecord>& deviceCopy,
                      RackRowTicks& ticked, bool& firstRefresh);
