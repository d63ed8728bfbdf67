#pragma once

#include "comms/RackProtocol.h"

#include "Require.h"

// No command that a rack's worker could build from the model now carries a value outside its range:
// whatever an input did to the model, it left every value that a command carries within its range.
inline void requireCommandsInRange (const RackModel& model)
{
    for (int rack = 0; rack < rackSlotCount; ++rack)
        for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
            require (RackProtocol::makeCheckedSettingsCommand (model, rack, flagSlot).ok(), "no command carries a value outside its range");
}
