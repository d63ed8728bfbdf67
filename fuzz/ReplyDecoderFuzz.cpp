// The reply decoder on any sequence of payloads for one rack of a model whose change flags are set at
// random: it touches no other rack and no change flag.

#include "comms/RackProtocol.h"

#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    static RackModel model;   // one per process: building a model costs hundreds of allocations
    model.reset();
    const int rack = input.ConsumeIntegralInRange<int> (0, rackIndexCount - 1);

    // Each flag of the rack is put into its state by the steps that lead there.
    std::uint8_t flags[flagSlotCount];

    for (int k = 0; k < flagSlotCount; ++k)
    {
        flags[k] = input.PickValueInArray ({ noChange, changePending, changeBeingSent, changeBeingEdited });

        auto cells = model.cellsOf (rack, k);

        if (flags[k] != noChange)
            RackModel::Steps::userBegins (cells);
        if (flags[k] == changePending || flags[k] == changeBeingSent)
            RackModel::Steps::userMarks (cells);
        if (flags[k] == changeBeingSent)
            RackModel::Steps::workerClaims (cells);
    }

    while (input.remaining_bytes() > 0)
    {
        // Mostly the two report lengths, so that reports are applied in long sequences.
        const auto length = input.PickValueInArray<size_t> ({ RackProtocol::stateReportSize, RackProtocol::indicatorReportSize,
                                                              RackProtocol::stateReportSize, 1, 0, 20 });
        const auto payload = input.ConsumeBytes<std::uint8_t> (length);
        RackProtocol::applyReply (payload.data(), payload.size(), model.reports (rack));
    }

    for (int r = 0; r < rackIndexCount; ++r)
    {
        for (int k = 0; k < flagSlotCount; ++k)
            require (model.changeFlag (r, k) == (r == rack ? flags[k] : noChange), "no change flag changes");

        for (int p = 0; p < Param::valueCount; ++p)
            require (r == rack || model.rack (r).values[p] == 0, "no other rack's values change");
    }

    return 0;
}
