/*
 * Checks the rack slot assignment against hand-built discovery lists: namePriority on its own,
 * then assignRackSlots over a table of cases, then the reconnect requests across passes that run
 * one after another. Each table case starts from a fresh RackModel seeded with the texts that
 * slots held before, with remembered MACs and with stale mapping entries. It runs one pass, then
 * compares the per-slot mappings, the ticks, the first-refresh flag and the selection with the
 * expected values. The last test reuses one model for five passes, so each expectation depends on
 * the slots the passes before it left.
 */
#include "support/FakeDiscoveryDevice.h"

#include "discovery/RackSlotAssignment.h"

#include <gtest/gtest.h>

#include <map>

TEST (RackSlotAssignment, NamePriority)
{
    // Each entry pairs a name with its expected priority; the failure message prints the name.
    struct Case { const char* name; int priority; };
    // The expected values show that only the first run of digits counts, and only up to two of its
    // digits: "Rack 123" gives 12, "2260 ZAR" gives 22 and "1 2 3" gives 1. A name without digits
    // gets 100, and so do "Rack 7" and "7".
    const Case cases[] = {
        { "Rack 12", 12 }, { "Rack 3x", 3 }, { "Studio", 100 }, { "Rack 7", 100 }, { "2260 ZAR", 22 },
        { "", 100 }, { "7", 100 }, { "A1B", 1 }, { "x09", 9 }, { "12", 12 }, { "1 2 3", 1 }, { "Rack 123", 12 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (namePriority (juce::String::fromUTF8 (c.name)), c.priority) << c.name;
}

namespace
{
    // A listed record with MAC fakeMac (id) at address 10.0.0.id.
    DeviceRecord listed (int id, const char* name = "Rack", std::uint32_t type = DeviceType::rack)
    {
        DeviceRecord record;
        record.bytes[DeviceRecord::deviceTypeOffset] = (std::uint8_t) type;
        std::copy_n (name, std::strlen (name), record.bytes.begin() + DeviceRecord::nameOffset);
        const auto mac = fakeMac (id);
        std::copy (mac.begin(), mac.end(), record.bytes.begin() + DeviceRecord::macOffset);
        const IPv4Bytes address { 10, 0, 0, (std::uint8_t) id };
        std::copy (address.begin(), address.end(), record.bytes.begin() + DeviceRecord::addressOffset);
        return record;
    }

    std::vector<DeviceRecord> listedRange (std::vector<int> ids)
    {
        std::vector<DeviceRecord> records;

        for (int id : ids)
            records.push_back (listed (id));

        return records;
    }

    juce::String macText (int id) { return formatMac (fakeMac (id)); }

    // Maps every slot to a consecutive MAC id, e.g. slotsHolding (11) puts id 11 in slot 0, id 12
    // in slot 1, and so on.
    std::map<int, int> slotsHolding (int firstId)
    {
        std::map<int, int> slots;

        for (int s = 0; s < rackSlotCount; ++s)
            slots[s] = firstId + s;

        return slots;
    }

    struct Case
    {
        const char* what;
        // The discovery list; a row number indexes into it.
        std::vector<DeviceRecord> devices;
        std::vector<int> tickedRows;
        std::map<int, int> macIdInSlot;     // slot -> MAC id held before the pass
        // Remembered MAC ids, stored in this order through rememberMac before the pass.
        std::vector<int> savedMacIds;
        bool firstRefresh;

        std::vector<std::pair<int, int>> assigned;   // (row, slot) per entry, in entry order
        // Button m shows the entry at position m; any button past the list's end must stay at -1.
        std::vector<int> entryOfButton;
        std::vector<int> tickedRowsAfter;
        bool firstRefreshAfter;
    };
}

TEST (RackSlotAssignment, Passes)
{
    // Row 0 is id 1, and the eight rows after it carry the ids that slotsHolding (11) puts in the
    // slots.
    const auto eightHeldAndListed = listedRange ({ 1, 11, 12, 13, 14, 15, 16, 17, 18 });
    auto heldButSlot4Unlisted = slotsHolding (11);
    // Id 99 is in no list, so slot 4 holds a rack that is not listed.
    heldButSlot4Unlisted[4] = 99;

    // Worked case "the recall adds to the user's ticks": row 0 is ticked and slot 5 already holds
    // id 2. The saved id 2 ticks row 1, which keeps slot 5, while row 0 takes the first empty
    // slot, 0. In "empty list" the first-refresh flag stays true, so the recall waits for a list
    // that has racks in it.
    const Case cases[] = {
        { "empty list", {}, {}, {}, { 1 }, true,
          {}, {}, {}, true },
        { "nothing ticked", listedRange ({ 1, 2, 3 }), {}, {}, {}, false,
          {}, {}, {}, false },
        { "a rack keeps its slot", listedRange ({ 1, 2, 3, 4, 5, 6 }), { 4 }, { { 3, 5 } }, {}, false,
          { { 4, 3 } }, { 0 }, { 4 }, false },
        { "empty slots in order", listedRange ({ 1, 2, 3, 4, 5, 6 }), { 0, 2, 5 }, {}, {}, false,
          { { 0, 0 }, { 2, 1 }, { 5, 2 } }, { 0, 1, 2 }, { 0, 2, 5 }, false },
        { "button order by name number", { listed (1, "Rack 12"), listed (2, "Rack 3x"), listed (3, "Studio") }, { 0, 1, 2 }, {}, {}, false,
          { { 0, 0 }, { 1, 1 }, { 2, 2 } }, { 1, 0, 2 }, { 0, 1, 2 }, false },
        { "names without digits keep list order", { listed (1, "Beta"), listed (2, "Alpha") }, { 0, 1 }, {}, {}, false,
          { { 0, 0 }, { 1, 1 } }, { 0, 1 }, { 0, 1 }, false },
        { "an empty slot before an unlisted one", listedRange ({ 1 }), { 0 }, { { 0, 90 }, { 1, 91 } }, {}, false,
          { { 0, 2 } }, { 0 }, { 0 }, false },
        { "an unlisted slot when none is empty", listedRange ({ 1, 11, 12, 13, 14, 16, 17, 18 }), { 0 }, heldButSlot4Unlisted, {}, false,
          { { 0, 4 } }, { 0 }, { 0 }, false },
        { "slot 7 when every slot holds a listed rack", eightHeldAndListed, { 0 }, slotsHolding (11), {}, false,
          { { 0, 7 } }, { 0 }, { 0 }, false },
        { "two such racks never share slot 7", listedRange ({ 1, 2, 11, 12, 13, 14, 15, 16, 17, 18 }), { 0, 1 }, slotsHolding (11), {}, false,
          { { 0, 7 }, { 1, 6 } }, { 0, 1 }, { 0, 1 }, false },
        { "only racks are assigned", { listed (1, "Desk", DeviceType::console), listed (2) }, { 0, 1 }, {}, {}, false,
          { { 1, 0 } }, { 0 }, { 0, 1 }, false },
        { "first refresh recalls remembered racks", listedRange ({ 1, 2, 3, 4, 5 }), {}, {}, { 2, 4 }, true,
          { { 1, 0 }, { 3, 1 } }, { 0, 1 }, { 1, 3 }, false },
        { "the recall adds to the user's ticks", listedRange ({ 1, 2, 3 }), { 0 }, { { 5, 2 } }, { 2 }, true,
          { { 0, 0 }, { 1, 5 } }, { 0, 1 }, { 0, 1 }, false },
        { "no recall after the first refresh", listedRange ({ 1, 2, 3, 4, 5 }), {}, {}, { 2, 4 }, false,
          {}, {}, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        RackModel model;
        // A selection made beforehand; the pass must replace it with the first assigned slot, or
        // with noRack when none is assigned.
        model.user().selectRack (5);

        for (const auto& [slot, id] : c.macIdInSlot)
        {
            model.user().texts (slot).macAddress = macText (id);
            model.user().texts (slot).deviceName = "Before " + juce::String (slot);
        }

        for (size_t i = 0; i < c.savedMacIds.size(); ++i)
            model.user().rememberMac (i, macText (c.savedMacIds[i]));

        // Left-overs of an earlier pass, which every pass clears.
        model.user().setDiscoveryIndex (6, 3);
        // These stale entries sit outside what any case expects, so every expected vector defaults
        // to -1 there. The test fails if the pass leaves them in place.
        model.user().setSlotOfEntry (3, 6);
        model.user().setButtonEntry (7, 2);

        RackRowTicks ticked {};

        for (int row : c.tickedRows)
            ticked[(size_t) row] = true;

        bool firstRefresh = c.firstRefresh;
        // firstRefresh is passed by reference, and the pass may clear it; it becomes false once a
        // recall has run.
        assignRackSlots (model, c.devices, ticked, firstRefresh);

        EXPECT_EQ (firstRefresh, c.firstRefreshAfter);

        RackRowTicks expectedTicks {};

        for (int row : c.tickedRowsAfter)
            expectedTicks[(size_t) row] = true;

        EXPECT_EQ (ticked, expectedTicks);

        std::vector<int> expectedSlotOfEntry (rackIndexCount, -1), expectedDiscoveryIndex (rackIndexCount, -1);
        std::vector<int> expectedEntryOfButton (rackIndexCount, -1);
        std::vector<int> expectedReconnect (rackIndexCount, 0);

        // Entry k is the k-th assignment: its slot, the slot's reverse index k and a reconnect
        // request for that slot.
        for (size_t k = 0; k < c.assigned.size(); ++k)
        {
            const auto [row, slot] = c.assigned[k];
            expectedSlotOfEntry[k] = slot;
            expectedDiscoveryIndex[(size_t) slot] = (int) k;
            expectedReconnect[(size_t) slot] = 1;

            const auto& record = c.devices[(size_t) row];
            // An assigned slot takes its name, address and MAC from the discovery row, not from
            // the text it held before.
            EXPECT_EQ (model.rack (slot).deviceName, record.name()) << "slot " << slot;
            EXPECT_EQ (model.rack (slot).address.get(), formatAddress (record.ipAddress())) << "slot " << slot;
            EXPECT_EQ (model.rack (slot).macAddress, formatMac (record.mac())) << "slot " << slot;
        }

        for (size_t m = 0; m < c.entryOfButton.size(); ++m)
            expectedEntryOfButton[m] = c.entryOfButton[m];

        std::vector<int> slotOfEntry, discoveryIndex, entryOfButton, reconnect;

        for (int r = 0; r < rackIndexCount; ++r)
        {
            slotOfEntry.push_back (model.slotOfEntry (r));
            discoveryIndex.push_back (model.discoveryIndex (r));
            entryOfButton.push_back (model.entryOfButton (r));
            reconnect.push_back (model.reconnectRequested (r));
        }

        EXPECT_EQ (slotOfEntry, expectedSlotOfEntry);
        EXPECT_EQ (discoveryIndex, expectedDiscoveryIndex);
        EXPECT_EQ (entryOfButton, expectedEntryOfButton);
        EXPECT_EQ (reconnect, expectedReconnect);
        EXPECT_EQ (model.rackCount(), (int) c.assigned.size());
        EXPECT_EQ (model.selectedRack(), c.assigned.empty() ? noRack : c.assigned.front().second);

        // Slots that were not assigned keep their texts.
        for (const auto& [slot, id] : c.macIdInSlot)
        {
            // Only slots that stayed unassigned are checked, because an assigned slot has just
            // been overwritten.
            if (expectedDiscoveryIndex[(size_t) slot] == -1)
            {
                EXPECT_EQ (model.rack (slot).macAddress, macText (id)) << "slot " << slot;
                EXPECT_EQ (model.rack (slot).deviceName, "Before " + juce::String (slot)) << "slot " << slot;
            }
        }
    }
}

// A pass over racks already in their slots at the same addresses asks no worker to reconnect: ticking
// another rack connects only that one. A rack whose address changed, or a slot given to another rack,
// reconnects; a slot left without a rack is emptied.
TEST (RackSlotAssignment, APassReconnectsOnlyTheSlotsThatChanged)
{
    RackModel model;
    auto devices = listedRange ({ 1, 2, 3 });
    RackRowTicks ticked {};
    bool firstRefresh = false;

    // Collects the slots whose worker reports a reconnect request. The empty result after the
    // second pass shows that a taken request stays cleared until a later pass raises it again.
    const auto takeRequests = [&] {
        std::vector<int> slots;
        for (int s = 0; s < rackSlotCount; ++s)
            if (model.worker (s).takeReconnectRequest())
                slots.push_back (s);
        return slots;
    };

    ticked[0] = ticked[1] = true;
    assignRackSlots (model, devices, ticked, firstRefresh);
    EXPECT_EQ (takeRequests(), (std::vector<int> { 0, 1 }));

    // The same ticks over the same list leave every slot at its rack and address, so no slot gets
    // a request.
    assignRackSlots (model, devices, ticked, firstRefresh);
    EXPECT_EQ (takeRequests(), std::vector<int> {}) << "the same racks again";

    ticked[2] = true;
    assignRackSlots (model, devices, ticked, firstRefresh);
    EXPECT_EQ (takeRequests(), (std::vector<int> { 2 })) << "a third rack ticked";
    EXPECT_EQ (model.discoveryIndex (0), 0);
    EXPECT_EQ (model.discoveryIndex (1), 1);

    const IPv4Bytes moved { 10, 0, 0, 42 };
    std::copy (moved.begin(), moved.end(), devices[1].bytes.begin() + DeviceRecord::addressOffset);
    ticked[0] = false;
    // Unticking row 0 empties slot 0 without a request, and row 2 stays in slot 2 at an unchanged
    // address, so only slot 1 is expected.
    assignRackSlots (model, devices, ticked, firstRefresh);
    EXPECT_EQ (takeRequests(), (std::vector<int> { 1 })) << "one rack at a new address, one unticked";
    EXPECT_EQ (model.discoveryIndex (0), -1);
    EXPECT_EQ (model.rack (1).address.get(), "10.0.0.42");
}
