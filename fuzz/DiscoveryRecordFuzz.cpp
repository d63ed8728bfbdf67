// Device records from any bytes, as a sweep lists them and the network control panel assigns them to
// rack slots: every name is standard UTF-8 and comes back unchanged (cut to 30 bytes) from a rename,
// and the assignment keeps to its slots.

#include "discovery/RackSlotAssignment.h"
#include "model/OutsideText.h"

#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    RackRowTicks ticked {};

    for (auto& tick : ticked)
        tick = input.ConsumeBool();

    std::vector<DeviceRecord> records;

    while (input.remaining_bytes() > 0 && records.size() < 10)
    {
        DeviceRecord record;
        const auto bytes = input.ConsumeBytes<std::uint8_t> (DeviceRecord::size);
        std::copy (bytes.begin(), bytes.end(), record.bytes.begin());
        records.push_back (record);

        const auto name = record.name();
        const auto nameBytes = OutsideText::bytesOf (name);
        require (OutsideText::isStandard (nameBytes), "a name is standard UTF-8");

        // What the device would hold after a rename to the name, read back as its record would be.
        const auto request = DiscoveryProtocol::makeRenameRequest (name, (int) record.deviceType());
        DeviceRecord renamed;
        std::copy_n (request.begin() + DiscoveryProtocol::headerSize, DiscoveryProtocol::renameNameFieldSize, renamed.bytes.begin() + DeviceRecord::nameOffset);
        require (OutsideText::bytesOf (renamed.name()) == OutsideText::cut (nameBytes, DiscoveryProtocol::longestRenameName),
                 "a renamed device shows the name, cut to 30 bytes");

        formatMac (record.mac());
        formatAddress (record.ipAddress());
        DeviceType::displayName (record.deviceType());
        namePriority (name);
    }

    static RackModel model;   // one per process: building a model costs hundreds of allocations
    model.reset();
    bool firstRefresh = input.ConsumeBool();
    assignRackSlots (model, records, ticked, firstRefresh);

    require (model.rackCount() >= 0 && model.rackCount() <= rackSlotCount, "at most eight racks are assigned");

    for (int slot = 0; slot < rackSlotCount; ++slot)
        require (model.discoveryIndex (slot) >= -1 && model.discoveryIndex (slot) < (int) records.size(),
                 "a slot holds a listed record or none");

    return 0;
}
