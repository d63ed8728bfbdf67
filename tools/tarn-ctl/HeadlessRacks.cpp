/*
 * Drives a RackSession without a window. placesFor sets the session up for the tool, and runUntil
 * pumps the message loop in 5 ms steps until a condition holds or a deadline passes. sweep,
 * connect and waitUntilSent are each runUntil with their own condition and deadline. Rows index
 * found(), so rowOf, connect and describe mean something only after sweep; slotOfRow gives a slot
 * only once connect has ticked the row.
 */
#include "HeadlessRacks.h"

namespace
{
    using namespace std::chrono_literals;

    // Deadlines for the sweep, for each rack's connection and first reports, and for sending
    // changes.
    constexpr auto sweepDeadline = 60s;
    constexpr auto connectDeadline = 20s;
    constexpr auto sendDeadline = 20s;

    RackSession::Places placesFor (const SweepAddresses& sweep, const juce::StringArray& racks)
    {
        RackSession::Places places;
        bool allNamedByAddress = true;

        for (const auto& rack : racks)
        {
            if (const auto address = parseAddress (rack))
                places.discovery.namedHosts.push_back (formatAddress (*address));
            else
                allNamedByAddress = false;
        }

        places.discovery.localAddresses = allNamedByAddress && ! racks.isEmpty() ? AddressProvider ([] { return std::vector<juce::String>(); })
                                                                                 : sweep.provider();
        // Workers start at once, with no settings file and no rack-wide settings pushed by the
        // tool.
        places.workerStartDelayMs = 0;
        places.usesSettingsFile = false;
        places.pushesRackWideSettings = false;
        return places;
    }
}

HeadlessRacks::HeadlessRacks (const SweepAddresses& sweep, const juce::StringArray& racks)
    : rackSession (placesFor (sweep, racks))
{
}

bool HeadlessRacks::runUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    while (! condition())
    {
        // At the deadline the condition is checked once more, so something that came true during
        // the last step still counts.
        if (std::chrono::steady_clock::now() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

bool HeadlessRacks::sweep()
{
    // The session starts its sweep when it is made; its end is looked at here rather than at the
    // session's next look, 500 ms apart.
    return runUntil ([this] { rackSession.watchSweep(); return ! rackSession.isSweeping(); }, sweepDeadline);
}

int HeadlessRacks::rowOf (const juce::String& rack) const
{
    const auto& devices = found();

    // Only the first rackRowCount rows are searched, and the first match wins. A MAC matches
    // without regard to case; addresses and names must match exactly.
    for (int row = 0; row < (int) devices.size() && row < rackRowCount; ++row)
    {
        const auto& device = devices[(size_t) row];

        if (formatAddress (device.ipAddress()) == rack || formatMac (device.mac()).equalsIgnoreCase (rack)
            || device.name() == rack)
            return row;
    }

    return -1;
}

int HeadlessRacks::slotOfRow (int row) const
{
    const auto mac = formatMac (found()[(size_t) row].mac());
    const auto& model = rackSession.model();

    // A slot belongs to the row when it is in use (discovery index not -1) and holds the row's MAC
    // address.
    for (int slot = 0; slot < rackSlotCount; ++slot)
        if (model.discoveryIndex (slot) != -1 && model.rack (slot).macAddress == mac)
            return slot;

    return -1;
}

juce::String HeadlessRacks::describe (int row) const
{
    const auto& device = found()[(size_t) row];
    return device.name() + " (" + formatAddress (device.ipAddress()) + ")";
}

juce::String HeadlessRacks::connect (const std::vector<int>& rows)
{
    for (const int row : rows)
        rackSession.setTicked (row, true);

    const auto& model = rackSession.model();

    for (const int row : rows)
    {
        // A rack counts as ready once it has a slot, reports commsConnected as nonzero, and has at
        // least one state report for every flag slot from 0 up to rackWideFlag.
        const auto reported = [this, &model, row]
        {
            const int slot = slotOfRow (row);

            if (slot < 0 || model.rack (slot).values[Param::commsConnected] == 0)
                return false;

            for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
                if (model.stateReportCount (slot, flagSlot) == 0)
                    return false;

            return true;
        };

        // Rows are waited for in order, each with its own 20 s deadline; the first rack that does
        // not answer ends the wait with its name.
        if (! runUntil (reported, connectDeadline))
            return describe (row) + " did not answer on its control port";
    }

    // Label files are synced only once every rack has reported.
    rackSession.syncLabelFiles();
    return {};
}

bool HeadlessRacks::waitUntilSent (const std::vector<int>& slots)
{
    const auto& model = rackSession.model();

    return runUntil ([&]
    {
        // Done when no flag slot of any given slot still has a change waiting to be sent.
        for (const int slot : slots)
            for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
                if (model.changeFlag (slot, flagSlot) != noChange)
                    return false;

        return true;
    }, sendDeadline);
}
