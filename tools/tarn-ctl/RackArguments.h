#pragma once

#include "HeadlessRacks.h"

#include <memory>

// What the commands that name racks share: the sweep, finding each named rack among the racks found,
// and connecting to them. Exit codes as in Commands.
struct ConnectedRacks
{
    std::unique_ptr<HeadlessRacks> racks;
    std::vector<int> rows;    // one per named rack, in the order given: its row among the racks found
    std::vector<int> slots;   // and its slot
    int exitCode = 0;         // not 0: the command ends with it (the message is printed)
};

ConnectedRacks connectRacks (const SweepAddresses&, const juce::StringArray& names);
