/*
 * Implements the model's three role interfaces over one set of shared atomics and texts. The
 * message thread's UserSide writes edits, the selection, the slot tables and requests; a slot's
 * WorkerSide takes those requests and marks, resends or releases changes; a slot's ReportSide
 * applies what its rack reports. Every change to a change flag runs as a ChangeSteps operation on
 * the Cells of one rack and flag slot. A write that gives a worker something to do stores first
 * and signals that slot's wake-up after. What a panel shows is announced after it is stored, in
 * most places only when it actually changed.
 */
#include "model/RackModel.h"

#include <array>

void RackModel::reset()
{
    // The start texts are built once; a reset only shares them.
    static const auto startLabels = [] {
        std::array<juce::String, channelCount> labels;
        for (int c = 0; c < channelCount; ++c)
            labels[(size_t) c] = "Channel " + juce::String (c + 1);
        return labels;
    }();
    static const juce::String startNotes ("Notes/Comments");

    // Runs over the spare record too (r == noRack); only rememberedMacs, which has rackSlotCount
    // entries, stops at slot 7.
    for (int r = 0; r < rackIndexCount; ++r)
    {
        if (r < rackSlotCount)
            rememberedMacs[r] = {};

        auto& record = racks[r];

        for (auto& v : record.values)
            v.store (0);

        record.deviceName = {};
        record.address = juce::String();
        record.macAddress = {};

        for (int c = 0; c < channelCount; ++c)
        {
            // The spare record, shown while no rack is selected, starts with empty labels and
            // notes; each slot gets "Channel 1".."Channel 8" and the notes text.
            record.channelLabel[c] = r == noRack ? juce::String() : startLabels[(size_t) c];
            record.channelNotes[c] = r == noRack ? juce::String() : startNotes;
            signalLeds[r][c].store (0, std::memory_order_relaxed);
        }

        for (auto& flag : changeFlags[r])
            flag.store (0, std::memory_order_relaxed);

        for (auto& note : unconfirmedCommands[r])
            note.store (Steps::confirmed, std::memory_order_relaxed);

        actionRequest[r].store (0, std::memory_order_relaxed);

        for (auto& count : stateReports[r])
            count.store (0, std::memory_order_relaxed);

        for (auto* flag : { &reconnectRequest[r], &pollRequest[r], &newConnection[r], &rackWidePushRequest[r] })
            flag->store (0, std::memory_order_relaxed);

        linkStates[r].store ((std::uint8_t) LinkState::none, std::memory_order_relaxed);

        // -1 in all three tables means unassigned: isAssigned tests the discovery index against
        // -1, and slotOfButton returns -1 on any such link.
        discoveryIndexOfSlot[r].store (-1, std::memory_order_relaxed);
        slotOfEntryIndex[r].store (-1, std::memory_order_relaxed);
        entryOfButtonIndex[r].store (-1, std::memory_order_relaxed);
    }

    selected.store (noRack, std::memory_order_relaxed);
    assignedCount.store (0, std::memory_order_relaxed);
}

// Example: 35 (pad, base 32) gives 35 % 8 = 3, channel 3; 85 (power) gives rackWideFlag; 94 and
// indices outside 0..94 both give 0, so entry 0 also stands for them.
int RackModel::flagSlotOf (int parameter)
{
    if (parameter >= 0 && parameter < Param::channelParameterCount)
        return parameter % channelCount;

    if (parameter >= Param::channelParameterCount && parameter < Param::spare)
        return rackWideFlag;

    return 0;
}

// Follows button, then entry, then slot, checking each index against its table's size; an unset
// (-1) or out-of-range link yields -1.
int RackModel::slotOfButton (int button) const
{
    if (button < 0 || button >= rackSlotCount)
        return -1;

    const int entry = entryOfButton (button);
    const int slot = entry >= 0 && entry < rackIndexCount ? slotOfEntry (entry) : -1;
    return slot >= 0 && slot < rackSlotCount ? slot : -1;
}

int RackModel::valueOf (int parameter) const
{
    if (parameter < 0 || parameter >= Param::valueCount)
        return 0;

    // With no rack selected, selectedRack() is noRack, so this reads the spare record, which reset
    // zeroes.
    return racks[selectedRack()].values[parameter];
}

void RackModel::wakeWorker (int slot)
{
    // The spare record has no worker, so noRack and any index outside 0..7 signal nothing.
    if (slot >= 0 && slot < rackSlotCount)
        workArrived[slot].signal();
}

void RackModel::announce (int rack, ChangeListener::What what)
{
    changeListeners.announce (rack, what);
}

void RackModel::markChangedIfClear (int rack, int flagSlot)
{
    // Called for a taken rack-wide push; the Mark step leaves the flag alone unless it is clear.
    auto cells = cellsOf (rack, flagSlot);
    Steps::Mark mark { cells };
    run (mark);
}

void RackModel::writeChanges (std::initializer_list<std::pair<int, int>> parameterValues, int rack)
{
    // The one guarded write (see the rules above the class); every value belongs to the same flag slot.
    if (parameterValues.size() == 0)
        return;

    // The first parameter picks the flag slot; e.g. {{micGain + 2, 40}, {pad + 2, 1}} gives 2 and
    // 34, both channel 2. Mixing flag slots is caught only by the jassert, in debug builds.
    auto cells = cellsOf (rack, flagSlotOf (parameterValues.begin()->first));

    for ([[maybe_unused]] const auto& [parameter, value] : parameterValues)
        jassert (flagSlotOf (parameter) == cells.flagSlot);

    Steps::Edit edit { cells, { parameterValues.begin(), parameterValues.size() } };
    // Edit, then wake, then announce: the worker is signalled only after the flag is pending. For
    // noRack the wake does nothing, so a write to the spare record is stored but never sent.
    run (edit);
    wakeWorker (rack);
    announce (rack, ChangeListener::What::values);
}

//==============================================================================
void RackModel::UserSide::toggleValue (int parameter, int rack)
{
    // A value above 0 becomes 0, and 0 or a negative one becomes 1. The check is on the selection,
    // yet the write goes to the given rack.
    if (model.rackSelected())
        model.writeChanges ({ { parameter, model.racks[rack].values[parameter] <= 0 ? 1 : 0 } }, rack);
}

void RackModel::UserSide::cycleValue (int parameter, int count, int rack)
{
    if (! model.rackSelected())
        return;

    // Wraps at count: for inputSelect with count 3 it goes 0, 1, 2, 0; a stored 5 also gives 6 >=
    // 3, so 0.
    const int next = model.racks[rack].values[parameter] + 1;
    model.writeChanges ({ { parameter, next >= count ? 0 : next } }, rack);
}

void RackModel::UserSide::setValue (int parameter, int value, int rack)
{
    if (model.rackSelected())
        model.writeChanges ({ { parameter, value } }, rack);
}

void RackModel::UserSide::setValues (std::initializer_list<std::pair<int, int>> parameterValues, int rack)
{
    if (model.rackSelected())
        model.writeChanges (parameterValues, rack);
}

void RackModel::UserSide::toggleLock (int rack)
{
    // No selection check, unlike toggleValue: 0 becomes 1, any other value 0.
    model.writeChanges ({ { Param::unitLock, model.racks[rack].values[Param::unitLock] == 0 ? 1 : 0 } }, rack);
}

void RackModel::UserSide::setChannelsToDefault (int slot)
{
    // Each of the 80 channel parameters is its own guarded write, so the slot's worker is woken
    // and the listeners told once per parameter.
    for (int p = 0; p < Param::channelParameterCount; ++p)
        model.writeChanges ({ { p, 0 } }, slot);
}

void RackModel::UserSide::restoreLock (int slot, int value)
{
    // A plain store: no change flag and no wake-up, so the worker does not send it as an edit.
    model.racks[slot].values[Param::unitLock].store (value);
    model.announce (slot, ChangeListener::What::values);
}

void RackModel::UserSide::selectRack (int rack)
{
    model.selected.store (rack, std::memory_order_relaxed);
    model.announce (rack, ChangeListener::What::layout);
}

void RackModel::UserSide::setChannelLabel (int rack, int channel, const juce::String& text)
{
    model.racks[rack].channelLabel[channel] = text;
    model.announce (rack, ChangeListener::What::layout);
}

void RackModel::UserSide::setChannelNotes (int rack, int channel, const juce::String& text)
{
    model.racks[rack].channelNotes[channel] = text;
    model.announce (rack, ChangeListener::What::layout);
}

void RackModel::UserSide::requestAction (int slot, int action)
{
    if (slot < 0 || slot >= rackSlotCount)
        return;

    // Stored, then woken; a second request made before the worker takes the first one replaces it.
    model.actionRequest[slot].store (action, std::memory_order_relaxed);
    model.wakeWorker (slot);
}

void RackModel::UserSide::clearAssignment()
{
    for (int r = 0; r < rackIndexCount; ++r)
    {
        // Runs to rackIndexCount, spare record included, which wakeWorker ignores; each slot's
        // worker is woken to find its slot unassigned.
        model.discoveryIndexOfSlot[r].store (-1, std::memory_order_relaxed);
        model.wakeWorker (r);
    }

    clearEntryTables();
}

void RackModel::UserSide::clearEntryTables()
{
    for (int r = 0; r < rackIndexCount; ++r)
    {
        model.slotOfEntryIndex[r].store (-1, std::memory_order_relaxed);
        model.entryOfButtonIndex[r].store (-1, std::memory_order_relaxed);
    }

    // One layout announcement, under noRack, covers every table cleared above.
    model.announce (noRack, ChangeListener::What::layout);
}

void RackModel::UserSide::setButtonEntry (int button, int entry)
{
    model.entryOfButtonIndex[button].store (entry, std::memory_order_relaxed);
    model.announce (noRack, ChangeListener::What::layout);
}

void RackModel::UserSide::setSlotOfEntry (int entry, int slot)
{
    model.slotOfEntryIndex[entry].store (slot, std::memory_order_relaxed);
    model.announce (noRack, ChangeListener::What::layout);
}

void RackModel::UserSide::setDiscoveryIndex (int slot, int entry)
{
    // Release pairs with the acquire in isAssigned; the wake follows the store, so the woken
    // worker sees the new index.
    model.discoveryIndexOfSlot[slot].store (entry, std::memory_order_release);
    model.wakeWorker (slot);
    model.announce (slot, ChangeListener::What::layout);
}

void RackModel::UserSide::setAddress (int slot, const juce::String& address)
{
    // The address goes in before the reconnect request, whose release lets a worker that takes the
    // request read this address.
    model.racks[slot].address = address;
    requestReconnect (slot);
}

void RackModel::UserSide::requestReconnect (int slot)
{
    model.reconnectRequest[slot].store (1, std::memory_order_release);
    model.wakeWorker (slot);
}

void RackModel::UserSide::setRackCount (int count)
{
    model.assignedCount.store (count, std::memory_order_relaxed);
    model.announce (noRack, ChangeListener::What::layout);
}

void RackModel::UserSide::clearIndicators (int slot)
{
    for (auto& led : model.signalLeds[slot])
        led.store (0, std::memory_order_relaxed);

    model.announce (slot, ChangeListener::What::values);
}

void RackModel::UserSide::phantomLocksChanged (int rack)
{
    model.announce (rack, ChangeListener::What::layout);
}

void RackModel::UserSide::requestPoll (int slot)
{
    model.pollRequest[slot].store (1, std::memory_order_relaxed);
    model.wakeWorker (slot);
}

void RackModel::UserSide::requestRackWidePush (int slot)
{
    model.rackWidePushRequest[slot].store (1, std::memory_order_relaxed);
    model.wakeWorker (slot);
}

void RackModel::UserSide::assignSlot (int entry, int slot, const juce::String& name, const juce::String& address,
                                      const juce::String& mac)
{
    setSlotOfEntry (entry, slot);

    // A slot that keeps its rack at the same address keeps its connection.
    auto& record = model.racks[slot];
    // Computed before macAddress is overwritten, or the comparison would always hold. An
    // unassigned slot (-1) never counts as the same rack, so it always gets a reconnect.
    const bool sameRack = model.discoveryIndex (slot) != -1 && record.macAddress == mac && record.address == address;
    record.deviceName = name;
    record.macAddress = mac;

    if (! sameRack)
        setAddress (slot, address);

    // Last, with release, so a worker that sees the slot assigned also sees the address and
    // reconnect request stored above.
    setDiscoveryIndex (slot, entry);
    model.announce (slot, ChangeListener::What::layout);
}

//==============================================================================
void RackModel::WorkerSide::takeRackWidePushRequest()
{
    // The exchange takes the request once; when the rack-wide flag is not clear, the push adds
    // nothing, as that flag already has a send coming.
    if (model.rackWidePushRequest[slot].exchange (0, std::memory_order_relaxed) != 0)
        model.markChangedIfClear (slot, rackWideFlag);
}

bool RackModel::WorkerSide::hasPendingWork() const
{
    // Only looks at the requests and takes none, so the worker's pass still finds them.
    if (model.pollRequested (slot) || model.rackWidePushRequested (slot)
        || model.actionRequested (slot) != 0)
        return true;

    return hasPendingChange();
}

bool RackModel::WorkerSide::hasPendingChange() const
{
    for (const auto& flag : model.changeFlags[slot])
    {
        const auto state = flag.load (std::memory_order_relaxed);

        // A flag being edited is left out: the edit ends by marking it pending and signalling the
        // wake-up.
        if (state == changePending || state == changeBeingSent)
            return true;
    }

    return false;
}

void RackModel::WorkerSide::setConnected (bool connected)
{
    auto& value = model.racks[slot].values[Param::commsConnected];

    // Stores and announces only when the value changes, so a repeated state tells the listeners
    // nothing.
    if (value.get() != (connected ? 1 : 0))
    {
        value.store (connected ? 1 : 0);
        model.announce (slot, ChangeListener::What::values);
    }
}

void RackModel::WorkerSide::markNewConnection()
{
    model.newConnection[slot].store (1, std::memory_order_relaxed);
    model.announce (slot, ChangeListener::What::layout);
}

void RackModel::WorkerSide::setLinkState (LinkState state)
{
    // The exchange returns the previous state; the announcement follows only a real change.
    if (model.linkStates[slot].exchange ((std::uint8_t) state, std::memory_order_relaxed) != (std::uint8_t) state)
        model.announce (slot, ChangeListener::What::layout);
}

void RackModel::WorkerSide::darkenIndicators()
{
    bool anyLit = false;

    for (auto& led : model.signalLeds[slot])
        anyLit = led.exchange (0, std::memory_order_relaxed) != 0 || anyLit;

    if (anyLit)
        model.announce (slot, ChangeListener::What::values);
}

RackModel::ReportCounts RackModel::WorkerSide::stateReportCounts() const
{
    ReportCounts counts {};

    // Flag slots 0..8: the eight channels, then rackWideFlag.
    for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
        counts[(size_t) flagSlot] = stateReportCount (flagSlot);

    return counts;
}

void RackModel::WorkerSide::resendUnconfirmed()
{
    bool marked = false;

    for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
    {
        auto cells = model.cellsOf (slot, flagSlot);
        Steps::Resend resend { cells };
        // run comes first for the same reason: every flag slot is tried. One wake-up afterwards
        // covers all of them.
        marked = run (resend) || marked;
    }

    if (marked)
        model.wakeWorker (slot);
}

//==============================================================================
bool RackModel::ReportSide::applyReported (int parameter, int value)
{
    // E.g. 83 (headphoneSourceStep) maps to rackWideFlag, so the rack-wide flag, note and count
    // decide; 35 maps to channel 3.
    const int flagSlot = flagSlotOf (parameter);
    auto cells = model.cellsOf (rack, flagSlot);

    // This report's number among the flag slot's reports: the count is raised after the report, and
    // only by this thread (relaxed).
    Steps::ReportField field { cells, parameter, value, model.stateReports[rack][flagSlot].load (std::memory_order_relaxed) };
    const bool applied = run (field);

    // A report that leaves the field as it was announces nothing.
    if (field.changed)
        model.announce (rack, ChangeListener::What::values);

    return applied;
}

void RackModel::ReportSide::setSignalLed (int channel, int state)
{
    // The state is cut to 8 bits to fit the lamp cell: 1 stays 1, and 257 also becomes 1;
    // listeners hear only of a changed lamp.
    const auto lamp = (std::uint8_t) state;

    if (model.signalLeds[rack][channel].exchange (lamp, std::memory_order_relaxed) != lamp)
        model.announce (rack, ChangeListener::What::values);
}
