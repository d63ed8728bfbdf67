#pragma once

#include "automation/OscServer.h"
#include "comms/RackLinkWorker.h"
#include "discovery/NetworkDiscovery.h"
#include "discovery/RackSlotAssignment.h"
#include "model/RackModel.h"
#include "platform/Platform.h"
#include "setup/RackLabelFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <memory>
#include <vector>

// Everything that keeps the racks under control, with or without a window: the rack model, the eight
// rack workers, the network discovery and the choice of racks to control, the once-a-second poll, the
// push of the rack-wide settings after each new connection, the remembered racks and locks (settings
// file) and the per-rack label files. The application creates one and hands the panels a reference;
// the panels only show and edit through it.
//
// Threads: built, used and destroyed on the message thread (its jobs run on the message thread's
// timers). The workers and the connections' reading threads work on the model through their own roles.
class RackSession : private juce::MultiTimer
{
public:
    // Where the session works: the networks its discovery sweeps, and the folders of the settings and
    // label files (the application's own; tests and tools give folders of their own).
    struct Places
    {
        NetworkDiscovery::Settings discovery;
        juce::File dataFolder = Platform::dataFolder();
        juce::File earlierDataFolder = Platform::secondDataFolder();   // read only, see Settings::setUp
        int workerStartDelayMs = RackLinkWorker::defaultStartDelayMs;

        // The application's own session remembers its racks, locks and OSC service in the settings
        // file, and pushes its rack-wide settings to each rack that connects. A tool that only looks
        // at or sets a few values does neither: it must not change another program's choice of
        // racks, nor a rack's lock or headphone source that it never read.
        bool usesSettingsFile = true;
        bool pushesRackWideSettings = true;
    };

    // What the panels hear of the session. Message thread.
    struct Listener
    {
        virtual ~Listener() = default;

        // A sweep started or ended; the list of racks found and the slot assignment may have changed.
        virtual void discoveryChanged() {}

        // A rack's label file filled in its texts.
        virtual void rackTextsLoaded (int /*rack*/) {}
    };

    // Reads the settings, starts the workers and the first sweep.
    explicit RackSession (Places places);

    // Stops the workers (side by side), the discovery, and writes the settings.
    ~RackSession() override;

    RackModel& model() { return rackModel; }
    const RackModel& model() const { return rackModel; }
    RackModel::UserSide edits() { return rackModel.user(); }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    // Discovery and the racks chosen for control.
    NetworkDiscovery& discovery() { return *networkDiscovery; }
    bool isSweeping() const { return ! sweepWasIdle; }

    // Starts a new sweep unless one runs; every row is unticked.
    void startScan();

    // The racks the last sweep found, as the panels list them (a copy taken when a sweep starts or ends
    // and after a rename).
    const std::vector<DeviceRecord>& devices() const { return deviceCopy; }

    // Row k (0..7) of the list: whether the user wants that rack controlled. A change made while a sweep
    // runs counts when the sweep ends.
    bool isTicked (int row) const { return ticks[(size_t) row]; }
    void setTicked (int row, bool ticked);

    // Takes a fresh copy of the list and assigns the ticked racks to slots (see assignRackSlots).
    void refreshRacks();

    // One pass over the label files now, as the once-a-second pass does: a rack new in its slot gets
    // its saved texts, and changed texts are written.
    void syncLabelFiles() { labelFilesTick(); }

    //==============================================================================
    // The settings file (remembered racks and locks, and the options of other parts).
    juce::ApplicationProperties& settings() { return settingsFile; }

    // Writes the remembered racks and locks now if they differ from what was written last.
    void saveSettingsIfChanged();

    //==============================================================================
    // The OSC service on the racks (see OscServer), started at most once. Returns an empty text when
    // it listens, else why not (its port is taken): the session then runs without OSC.
    juce::String startOsc (OscOptions);

    // A short line for the Setup dialog: "OSC: UDP port 9000", "OSC off: port 9000 taken", or empty
    // when OSC was never started.
    juce::String oscStatus() const;

    // The default port of the OSC service that the Setup dialog turns on.
    static constexpr int defaultOscPort = 9000;

    // The OSC service the settings file remembers ("[ADDR:]PORT", empty when off), as the Setup
    // dialog turns it on and off; it takes effect at the next start.
    juce::String rememberedOsc();
    void rememberOsc (const juce::String& endpoint);

private:
    enum TimerId
    {
        connectionTimer = 0,    // 100 ms: new connections start the push timer
        pollTimer = 1,          // 1 s: every slot is asked for its state; settings saved if changed
        pushTimer = 2,          // 2 s after a connection: rack-wide settings pushed
        sweepTimer = 3,         // 500 ms while a sweep runs: its end
        labelFilesTimer = 5     // 1 s: per-rack label files
    };

    void timerCallback (int timerId) override;
    void watchSweep();
    void pushRackWideSettings();
    void labelFilesTick();
    juce::StringArray settingsSnapshot() const;

    RackModel rackModel;
    const bool usesSettingsFile;
    std::unique_ptr<OscServer> oscServer;

    juce::ApplicationProperties settingsFile;
    juce::StringArray settingsWritten;

    std::array<std::unique_ptr<RackLinkWorker>, rackSlotCount> workers;
    std::unique_ptr<NetworkDiscovery> networkDiscovery;
    bool sweepWasIdle = false;
    std::vector<DeviceRecord> deviceCopy;
    RackRowTicks ticks {};
    bool firstRefresh = true;

    // The label files, and each slot's sixteen label and notes texts as last written (or, at the first
    // pass, as found): a difference is written to the rack's label file, again at every pass until it
    // succeeds.
    RackLabelFile labelFiles;
    std::array<juce::StringArray, rackSlotCount> textsWritten;
    bool firstLabelFilesTick = true;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (RackSession)
};
