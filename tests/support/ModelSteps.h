#pragma once

#include "comms/RackProtocol.h"
#include "model/RackModel.h"

// Steps that tests take on the model in one role's place.
namespace ModelSteps
{
    // As if the rack's worker had sent its first pending change, with no report of the rack on its
    // way (the next one confirms it); the flag slot sent, or nothing.
    inline std::optional<int> sendFirstChange (RackModel& model, int rack)
    {
        auto worker = model.worker (rack);
        return RackProtocol::sendFirstChange (worker, worker.stateReportCounts(), [] (int, const RackProtocol::Command&) {});
    }

    // As if the rack's worker had sent every pending change: the flags end clear.
    inline void sendPendingChanges (RackModel& model, int rack)
    {
        while (sendFirstChange (model, rack))
        {
        }
    }

    // As if the rack's worker had sent its first pending change; true when that was flagSlot's.
    inline bool sendChange (RackModel& model, int rack, int flagSlot)
    {
        return sendFirstChange (model, rack) == flagSlot;
    }
}
