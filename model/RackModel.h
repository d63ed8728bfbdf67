#pragma once

#include "model/ChangeListeners.h"
#include "model/ChangeSteps.h"
#include "model/LinkState.h"
#include "model/ModelValue.h"
#include "model/ParameterTable.h"
#include "model/PhantomLocks.h"
#include "model/SharedText.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <utility>

// Rack indices: the slots 0..7, then the spare record shown while no rack is selected.
constexpr int rackSlotCount = 8;
constexpr int noRack = rackSlotCount;
constexpr int rackIndexCount = rackSlotCount + 1;

// Flag slots, the entries of a rack's change flags: one per channel 0..7, then the rack-wide settings.
constexpr int rackWideFlag = channelCount;
constexpr int flagSlotCount = channelCount + 1;

// One rack slot (or the spare record). The texts other than address are read and written only on the
// message thread; address is assigned on the message thread through UserSide::setAddress (which asks
// the slot's worker to connect to it) and copied by the slot's worker. The values can be read by anyone and are written
// only through the model's role interfaces.
struct RackRecord
{
    juce::String deviceName;
    SharedText address;
    juce::String macAddress;
    juce::String channelLabel[channelCount];
    juce::String channelNotes[channelCount];
    ModelValue values[Param::valueCount];
};

// The single shared model of everything known about the racks, without a lock. Its state is private;
// each thread works through the interface of its role:
//   - UserSide (message thread): the user's edits, the selection and slot assignment, the texts, and
//     the session's requests (polls, the rack-wide push);
//   - WorkerSide (the slot's worker thread): takes requests, claims and releases changes, the link state;
//   - ReportSide (the slot's connection reading thread): applies a rack's reports.
//
// The rules, which hold on weakly ordered processors as well (the steps are ChangeSteps, where each
// memory order is given with its reason; the interleaving test runs them on a simulated weak memory):
//   - A user's edit marks the change flag "being edited", stores the value (release), then marks the
//     flag pending (release). While it is being edited no worker claims the change and no report is
//     applied to it, so the value the worker reads after its claim is always the user's.
//   - A worker claims a pending change by a compare-and-swap to "being sent" (acquire: it then reads at
//     least the values published before the flag), builds the command, sends it, notes the flag slot
//     unconfirmed with the number of its reports the rack sends before it takes the command, and
//     clears the flag (release) only if it still reads "being sent" (a new edit has marked it again:
//     it goes out next). Whether the send succeeded or not, the command stays unconfirmed until a
//     report taken after it arrives; after a reconnect the worker sends every unconfirmed flag slot
//     again.
//   - Other threads that ask for a send (the worker's rack-wide push and its resend after a
//     reconnect) mark a flag only while it is clear: a flag in any other state already has a send
//     coming.
//   - A report reads the field (acquire), then the flag (acquire), then the unconfirmed note, and
//     replaces the field only if the flag is clear, the report was not taken before an unconfirmed
//     command (a stale report never undoes a sent change) and the field, edit count included, still
//     holds what was read. The first report taken after the command confirms it. The acquire on the
//     value makes a report that sees a user's value also see the flag set before it, so a pending
//     change is never undone; a flag found clear after the user's value means the worker has already
//     sent that value and noted it unconfirmed.
//   - Requests (poll, reconnect, a slot's action, the rack-wide push, a new connection) are set by one
//     side and taken by the other with an exchange, so none is taken twice or lost.
//   - Lamps, the link states, the selection and the slot tables are plain signals read whole: relaxed.
//     One exception: a slot's discovery index is stored with release and read by its worker with
//     acquire, so a worker that sees its slot assigned also sees the address and reconnect request
//     stored before (an assignment fills the slot last).
//   - Whatever gives a slot's worker something to do (a change flag, a request, the address, the slot
//     assignment) signals that slot's wake-up after storing it, so
//     the worker, which sleeps until then, runs at once. The wake-up takes a lock for a few
//     instructions only; the worker never holds it while it works.
//   - What a panel shows (values, lamps, link states, selection, slot tables, texts) is announced to
//     every subscribed change listener when it changes, from whichever thread changed it.
class RackModel
{
public:
    class UserSide;
    class WorkerSide;
    class ReportSide;
    struct Cells;
    using Steps = ChangeSteps<Cells>;

    // A number of StateReports per flag slot (channels 0..7, rack-wide).
    using ReportCounts = std::array<std::uint32_t, flagSlotCount>;

    // See ModelChangeListener: who calls it, on which thread, and what it may do there.
    using ChangeListener = ModelChangeListener;

    RackModel() { reset(); }
    RackModel (const RackModel&) = delete;
    RackModel& operator= (const RackModel&) = delete;

    // Gives every field its start value: all slots empty, no rack selected. Only while no other thread
    // uses the model.
    void reset();

    UserSide user();
    WorkerSide worker (int slot);
    ReportSide reports (int slot);

    // Any thread, any time (see ChangeListeners): after unsubscribe returns the listener is not called
    // again, and no call of it is under way on another thread.
    void subscribe (ChangeListener* l) { changeListeners.subscribe (l); }
    void unsubscribe (ChangeListener* l) { changeListeners.unsubscribe (l); }

    //==============================================================================
    // Reading. Values and flags from any thread; texts on the message thread only.
    const RackRecord& rack (int r) const { return racks[r]; }

    // The channels that refuse phantom power, by rack MAC address (message thread only; see ControlRules).
    const PhantomLocks& phantomLocks() const { return phantomLockTable; }

    // values[selectedRack][parameter] for 0..94, else 0.
    int valueOf (int parameter) const;

    int selectedRack() const { return selected.load (std::memory_order_relaxed); }
    bool rackSelected() const { return selectedRack() != noRack; }
    int rackCount() const { return assignedCount.load (std::memory_order_relaxed); }
    int discoveryIndex (int slot) const { return discoveryIndexOfSlot[slot].load (std::memory_order_relaxed); }
    int slotOfEntry (int entry) const { return slotOfEntryIndex[entry].load (std::memory_order_relaxed); }
    int entryOfButton (int button) const { return entryOfButtonIndex[button].load (std::memory_order_relaxed); }

    // The slot of the rack that rack button 0..7 shows, or -1 when the button shows none (before the
    // first assignment, or after a pass that emptied the tables).
    int slotOfButton (int button) const;
    int signalLed (int rack, int channel) const { return signalLeds[rack][channel].load (std::memory_order_relaxed); }
    LinkState linkState (int slot) const { return (LinkState) linkStates[slot].load (std::memory_order_relaxed); }

    // noChange, changePending, changeBeingSent or changeBeingEdited.
    int changeFlag (int rack, int flagSlot) const { return changeFlags[rack][flagSlot].load (std::memory_order_acquire); }

    // How many StateReports of a channel (or of the rack-wide settings, rackWideFlag) the rack has sent
    // so far, whether or not they could be applied. Acquire: a reader that sees the count also sees
    // the values the report stored before it.
    std::uint32_t stateReportCount (int rack, int flagSlot) const { return stateReports[rack][flagSlot].load (std::memory_order_acquire); }

    bool pollRequested (int slot) const { return pollRequest[slot].load (std::memory_order_relaxed) != 0; }
    bool reconnectRequested (int slot) const { return reconnectRequest[slot].load (std::memory_order_relaxed) != 0; }
    bool rackWidePushRequested (int slot) const { return rackWidePushRequest[slot].load (std::memory_order_relaxed) != 0; }
    bool justConnected (int slot) const { return newConnection[slot].load (std::memory_order_relaxed) != 0; }
    int actionRequested (int slot) const { return actionRequest[slot].load (std::memory_order_relaxed); }

    // Whether a command sent for a channel (or the rack-wide settings) is not yet known to have reached
    // the rack: no report taken after it has arrived.
    bool isUnconfirmed (int rack, int flagSlot) const
    {
        return Steps::isUnconfirmed (unconfirmedCommands[rack][flagSlot].load (std::memory_order_relaxed));
    }

    // Message thread only.
    const juce::String& savedMacAddress (int slot) const { return rememberedMacs[slot]; }

    // The change flag that a parameter's write marks: its channel below 80, the rack-wide entry for
    // 80..93, entry 0 for the spare index 94.
    static int flagSlotOf (int parameter);
    static int channelOf (int parameter) { return flagSlotOf (parameter); }

    // The cells of one flag slot of one rack, on which the steps (ChangeSteps) work.
    Cells cellsOf (int rack, int flagSlot);

private:
    using Flag = std::atomic<std::uint8_t>;

    void markChangedIfClear (int rack, int flagSlot);
    void writeChanges (std::initializer_list<std::pair<int, int>> parameterValues, int rack);
    void wakeWorker (int slot);
    void announce (int rack, ChangeListener::What);

    // Threads: see each role. Written by the message thread unless noted.
    RackRecord racks[rackIndexCount];                         // values: also workers and readers (rules above)
    Flag changeFlags[rackIndexCount][flagSlotCount];          // user sets, worker claims and releases, reader reads
    std::atomic<std::uint64_t> unconfirmedCommands[rackIndexCount][flagSlotCount];   // worker notes, reader confirms
    Flag signalLeds[rackIndexCount][channelCount];            // reader sets, worker darkens, anyone reads
    Flag linkStates[rackIndexCount];                          // worker sets, anyone reads
    Flag reconnectRequest[rackIndexCount];                    // user sets after the address, worker takes
    Flag pollRequest[rackIndexCount];                         // user side sets, worker takes
    Flag newConnection[rackIndexCount];                       // worker sets, user side takes
    Flag rackWidePushRequest[rackIndexCount];                 // user side sets, worker takes
    std::atomic<std::uint32_t> stateReports[rackIndexCount][flagSlotCount] {};   // reader counts, anyone reads
    std::atomic<std::int32_t> actionRequest[rackIndexCount];  // user sets, the slot's worker takes
    std::atomic<std::int32_t> selected { noRack };            // workers read
    std::atomic<std::int32_t> assignedCount { 0 };
    std::atomic<std::int32_t> discoveryIndexOfSlot[rackIndexCount];   // workers read
    std::atomic<std::int32_t> slotOfEntryIndex[rackIndexCount];
    std::atomic<std::int32_t> entryOfButtonIndex[rackIndexCount];

    // One wake-up per slot: any thread signals it after giving the slot's worker work; only that
    // worker waits on it. It stays signalled until the worker's next wait, so no wake-up is lost.
    juce::WaitableEvent workArrived[rackIndexCount];

    // Subscribed and unsubscribed from any thread, read by every thread that announces a change; each
    // memory order is explained in ChangeListeners.
    ChangeListeners changeListeners;

    // Message thread only.
    juce::String rememberedMacs[rackSlotCount];
    PhantomLocks phantomLockTable;
};

//==============================================================================
// The message thread's interface: the user's edits through the one guarded write, the selection, the
// slot assignment, the texts, and the session's requests.
class RackModel::UserSide
{
public:
    explicit UserSide (RackModel& m) : model (m) {}

    // The value operations refuse to act while no rack is selected (whatever rack index they are given).
    void toggleValue (int parameter, int rack);
    void cycleValue (int parameter, int count, int rack);
    void setValue (int parameter, int value, int rack);

    // Several values of one channel (or of the rack-wide settings) in one guarded write: the worker
    // sends them together in one command, never a part of them.
    void setValues (std::initializer_list<std::pair<int, int>> parameterValues, int rack);

    // Edits that act on the given rack whatever is selected (the spare record included, which no worker
    // serves): the lock buttons, and Set To Default of one slot's channel controls.
    void toggleLock (int rack);
    void setChannelsToDefault (int slot);

    // A remembered lock read at start: stored without a change flag (the push after connecting sends it).
    void restoreLock (int slot, int value);
    void rememberMac (int slot, const juce::String& mac) { model.rememberedMacs[slot] = mac; }

    void selectRack (int rack);

    // A rack action (1 or 2) for the given slot, the one selected when the button was pressed: it goes
    // to that rack whatever is selected when its worker takes it.
    void requestAction (int slot, int action);

    // The slot tables, as an assignment pass writes them: every slot emptied (its worker disconnects),
    // or only the entry and button tables.
    void clearAssignment();
    void clearEntryTables();
    void setButtonEntry (int button, int entry);
    void setSlotOfEntry (int entry, int slot);
    // Release: the worker that sees the slot assigned also sees what was stored for it before.
    void setDiscoveryIndex (int slot, int entry);

    // A slot's address, with the request that makes its worker connect to it: one connection per
    // address, however the worker's passes fall between the two stores.
    void setAddress (int slot, const juce::String& address);

    // Makes the slot's worker connect again. Release: the worker that takes it reads the address set
    // before it.
    void requestReconnect (int slot);
    void setRackCount (int count);
    // Gives a rack a slot: its texts, its address (with the request that makes the worker connect), and
    // last the discovery index that makes it assigned, so a worker that runs between these steps
    // connects once, at once. A slot that already holds the rack (same MAC address) at the same
    // address is left connected: no reconnect request.
    void assignSlot (int entry, int slot, const juce::String& name, const juce::String& address, const juce::String& mac);

    // Texts (names, labels, notes): message thread only; the values in it stay read-only.
    RackRecord& texts (int rack) { return model.racks[rack]; }
    // After texts were written through texts(): the listeners hear that the rack's texts changed.
    void textsWritten (int rack) { model.announce (rack, ChangeListener::What::layout); }

    // The phantom locks, as a file holds them or a tool sets them (ControlRules::setPhantomLock).
    PhantomLocks& phantomLocks() { return model.phantomLockTable; }

    // A channel's label or notes as the user or a tool sets them; the panels hear of it. Message thread.
    void setChannelLabel (int rack, int channel, const juce::String& text);
    void setChannelNotes (int rack, int channel, const juce::String& text);

    // The network control panel darkens a slot's lamps when a tick box is clicked; the reading thread
    // lights them again with the next report.
    void clearIndicators (int slot);

    // The phantom locks of a rack changed (they are kept outside its values): the panels hear of it.
    void phantomLocksChanged (int rack);

    // The session's requests.
    void requestPoll (int slot);
    void requestRackWidePush (int slot);
    bool takeNewConnection (int slot) { return model.newConnection[slot].exchange (0, std::memory_order_relaxed) != 0; }

private:
    RackModel& model;
};

//==============================================================================
// One slot's worker thread.
class RackModel::WorkerSide
{
public:
    WorkerSide (RackModel& m, int s) : model (m), slot (s) {}

    // Acquire: pairs with the release in setDiscoveryIndex (see assignSlot).
    bool isAssigned() const { return model.discoveryIndexOfSlot[slot].load (std::memory_order_acquire) != -1; }
    juce::String address() const { return model.racks[slot].address.get(); }

    // Acquire: pairs with the release in assignSlot, so the address read next is the new one.
    bool takeReconnectRequest() { return model.reconnectRequest[slot].exchange (0, std::memory_order_acquire) != 0; }
    bool takePollRequest() { return model.pollRequest[slot].exchange (0, std::memory_order_relaxed) != 0; }

    // The user's action for this slot; 0 when there is none.
    int takeAction() { return model.actionRequest[slot].exchange (0, std::memory_order_relaxed); }

    // A requested push of the rack-wide settings becomes a pending rack-wide change.
    void takeRackWidePushRequest();

    // Whether a command waits: the slot's action, a poll, a push, or a change pending or being
    // sent. A hint only (relaxed): work stored after this look signals the wake-up.
    bool hasPendingWork() const;
    bool hasPendingChange() const;

    void setConnected (bool connected);
    void setLinkState (LinkState);
    // Relaxed: the announcement that follows orders it for the session (see RackSession).
    void markNewConnection();
    void darkenIndicators();

    // Sleeps until the slot's wake-up is signalled (true) or the time runs out (false; -1: no limit).
    bool waitForWork (int timeoutMs) { return model.workArrived[slot].wait (timeoutMs); }

    // Ends the worker's wait from another thread (the worker is asked to stop, its link ended).
    void wake() { model.wakeWorker (slot); }

    // Sends the flag slot's change when one is pending (false: none, or an edit began meanwhile and
    // brings its own send): claims it, calls command.build() (which reads the values) and
    // command.send(), notes it unconfirmed and releases it. reportsBeforeCommand is the number of the
    // flag slot's reports (as stateReportCount counts them) that the rack sends before it takes the
    // command: the change stays unconfirmed until a later one arrives.
    template <typename Command>
    bool sendChange (int flagSlot, std::uint32_t reportsBeforeCommand, Command& command);

    // After a reconnect, while the connection's reading thread is stopped: marks every flag slot whose
    // last command is unconfirmed to be sent again.
    void resendUnconfirmed();

    // The count of the slot's StateReports of a flag slot so far (see RackModel::stateReportCount).
    std::uint32_t stateReportCount (int flagSlot) const { return model.stateReportCount (slot, flagSlot); }
    ReportCounts stateReportCounts() const;

    const RackModel& state() const { return model; }
    int slotIndex() const { return slot; }

private:
    RackModel& model;
    const int slot;
};

//==============================================================================
// One slot's connection reading thread.
class RackModel::ReportSide
{
public:
    ReportSide (RackModel& m, int r) : model (m), rack (r) {}

    // Stores a reported value unless a change of its channel (or of the rack-wide settings) is pending
    // or being sent, the report was taken before the channel's unconfirmed command, or the user edited
    // the field since it was read here. False once the change flag is found set or the report found
    // stale: the rest of the report is left out.
    bool applyReported (int parameter, int value);

    // Counts a StateReport of a channel or the rack-wide settings, after its values were applied.
    // Release: publishes them with the count.
    void countStateReport (int flagSlot) { model.stateReports[rack][flagSlot].fetch_add (1, std::memory_order_release); }

    void setSignalLed (int channel, int state);

    // The link ended on its own (the rack hung up or broke the framing): the worker repairs it.
    void linkEnded() { model.wakeWorker (rack); }

private:
    RackModel& model;
    const int rack;
};

//==============================================================================
// The atomics of one flag slot of one rack, as the steps (ChangeSteps) see them.
struct RackModel::Cells
{
    RackModel& model;
    const int rack;
    const int flagSlot;

    std::atomic<std::uint8_t>& flag() { return model.changeFlags[rack][flagSlot]; }
    std::atomic<ModelValue::Snapshot>& value (int parameter) { return model.racks[rack].values[parameter].bits; }
    std::atomic<std::uint64_t>& unconfirmed() { return model.unconfirmedCommands[rack][flagSlot]; }
};

inline RackModel::Cells RackModel::cellsOf (int rack, int flagSlot) { return Cells { *this, rack, flagSlot }; }

// Defined once Cells is complete.
template <typename Command>
bool RackModel::WorkerSide::sendChange (int flagSlot, std::uint32_t reportsBeforeCommand, Command& command)
{
    auto cells = model.cellsOf (slot, flagSlot);
    typename Steps::template SendChange<Command> operation { cells, command, reportsBeforeCommand };
    return run (operation);
}
inline RackModel::UserSide RackModel::user() { return UserSide (*this); }
inline RackModel::WorkerSide RackModel::worker (int slot) { return WorkerSide (*this, slot); }
inline RackModel::ReportSide RackModel::reports (int slot) { return ReportSide (*this, slot); }
