#include "discovery/RackSlotAssignment.h"

#include <algorithm>
#include <array>

namespace
{
    bool isDecimalDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    bool isRemembered (const RackModel& model, const juce::String& mac)
    {
        for (int slot = 0; slot < rackSlotCount; ++slot)
            if (model.savedMacAddress (slot) == mac)
                return true;

        return false;
    }

    bool isListed (const std::vector<DeviceRecord>& devices, const juce::String& mac)
    {
        return std::any_of (devices.begin(), devices.end(),
                            [&] (const DeviceRecord& record) { return formatMac (record.mac()) == mac; });
    }

    using SlotsGiven = std::array<bool, rackSlotCount>;

    // The slot for a selected rack. Only slots not yet given out in this pass qualify, so that no two
    // racks share a slot.
    int chooseSlot (const RackModel& model, const juce::String& mac, const std::vector<DeviceRecord>& devices,
                    const SlotsGiven& given)
    {
        const auto isFree = [&] (int s) { return ! given[(size_t) s]; };
        const auto firstFreeSlotHolding = [&] (auto&& wanted)
        {
            for (int s = 0; s < rackSlotCount; ++s)
                if (isFree (s) && wanted (model.rack (s).macAddress))
                    return s;

            return -1;
        };

        int slot = firstFreeSlotHolding ([&] (const juce::String& held) { return held == mac; });

        if (slot == -1)
            slot = firstFreeSlotHolding ([] (const juce::String& held) { return held.isEmpty(); });

        if (slot == -1)
            slot = firstFreeSlotHolding ([&] (const juce::String& held) { return ! isListed (devices, held); });

        if (slot == -1)
            for (slot = rackSlotCount - 1; ! isFree (slot); --slot) {}

        return slot;
    }
}

int namePriority (const juce::String& name)
{
    const auto characters = name.toUTF32();
    const int length = name.length();

    for (int j = 0; j + 1 < length; ++j)
    {
        if (! isDecimalDigit (characters[j]))
            continue;

        const int first = (int) (characters[j] - '0');

        if (isDecimalDigit (characters[j + 1]))
            return 10 * first + (int) (characters[j + 1] - '0');

        return first;
    }

    return 100;
}

void assignRackSlots (RackModel& model, const std::vector<DeviceRecord>& devices, RackRowTicks& ticked, bool& firstRefresh)
{
    const int rows = std::min ((int) devices.size(), rackRowCount);

    if (firstRefresh && ! devices.empty())
    {
        firstRefresh = false;

        for (int i = 0; i < rows; ++i)
            if (isRemembered (model, formatMac (devices[(size_t) i].mac())))
                ticked[(size_t) i] = true;
    }

    // The slots keep their racks while the pass runs: a rack that stays in its slot at the same
    // address stays connected, and only the slots left without a rack are emptied, at the end.
    auto edits = model.user();
    edits.clearEntryTables();

    std::vector<int> selectedRows;

    for (int i = 0; i < rows; ++i)
        if (ticked[(size_t) i] && devices[(size_t) i].deviceType() == DeviceType::rack)
            selectedRows.push_back (i);

    // Rack buttons: by priority, the earlier entry first on equal priorities.
    std::vector<int> priority;

    for (int row : selectedRows)
        priority.push_back (namePriority (devices[(size_t) row].name()));

    std::vector<bool> taken (priority.size(), false);

    for (size_t m = 0; m < priority.size(); ++m)
    {
        size_t best = priority.size();

        for (size_t k = 0; k < priority.size(); ++k)
            if (! taken[k] && (best == priority.size() || priority[k] < priority[best]))
                best = k;

        edits.setButtonEntry ((int) m, (int) best);
        taken[best] = true;
    }

    // Slots, in list order. The address is stored before the worker is asked to reconnect.
    edits.setRackCount (0);
    int entry = 0;
    SlotsGiven given {};

    for (int row : selectedRows)
    {
        const auto& record = devices[(size_t) row];
        const auto mac = formatMac (record.mac());
        const int slot = chooseSlot (model, mac, devices, given);
        given[(size_t) slot] = true;

        edits.assignSlot (entry, slot, record.name(), formatAddress (record.ipAddress()), mac);

        ++entry;
        edits.setRackCount (entry);
    }

    for (int slot = 0; slot < rackSlotCount; ++slot)
        if (! given[(size_t) slot] && model.discoveryIndex (slot) != -1)
            edits.setDiscoveryIndex (slot, -1);

    edits.selectRack (model.slotOfEntry (0) != -1 ? model.slotOfEntry (0) : noRack);
}
