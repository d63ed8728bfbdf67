#pragma once

#include "model/RackModel.h"

// Steps that tests take on the model in one role's place.
namespace ModelSteps
{
    // As if the rack's worker had sent every pending change: the flags end clear.
    inline void sendPendingChanges (RackModel& model, int rack)
    {
        auto worker = model.worker (rack);

        while (const auto flagSlot = worker.claimChange())
            worker.releaseChange (*flagSlot);
    }

    // As if the rack's worker had sent its first pending change; true when that was flagSlot's.
    inline bool sendChange (RackModel& model, int rack, int flagSlot)
    {
        auto worker = model.worker (rack);
        const auto claimed = worker.claimChange();

        if (claimed)
            worker.releaseChange (*claimed);

        return claimed == flagSlot;
    }
}
