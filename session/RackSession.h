#pragma once

#include "automation/OscServer.h"
#include "comms/RackLinkWorker.h"
#include "discovery/NetworkDiscovery.h"
#include "discovery/RackSlotAssignment.h"
#include "files/RackLabelFile.h"
#include "model/ModelChangeWatch.h"
#include "model/RackModel.h"
#include "platform/Platform.h"
#include "web/WebRemote.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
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
// Nothing runs while nothing happens but the once-a-second job (polls, label files, settings).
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

    // What the panels (and anything else that shows the racks) hear of the session. Message thread.
    struct Listener
    {
        virtual ~Listener() = default;

        // Something that a panel shows has changed: a value or lamp of the selected rack, a slot's link
        // state, the selection, the slot assignment or a rack's texts. Changes of other racks' values
        // and lamps are not announced (they are not shown). Whatever thread made the change, this comes
        // on the message thread soon after it, at most once per minimumAnnouncementGapMs; one call may
        // stand for many changes, so a listener reads the model as it stands.
        virtual void rackStateChanged() {}

        // A sweep started or ended; the list of racks found and the slot assignment may have changed.
        virtual void discoveryChanged() {}

        // A rack's label file filled in its texts.
        virtual void rackTextsLoaded (int /*rack*/) {}
    };

    // Reads the settings, starts the workers and the first sweep.
    explicit RackSession (Places places);

    // The shortest time between two rackStateChanged calls: the panels' refresh rate of about 15 Hz.
    static constexpr int minimumAnnouncementGapMs = 66;

    // Lets the workers send the changes still pending (side by side, at most finishingMs), stops them
    // and the discovery, and writes the label files that changed and the settings.
    ~RackSession() override;

    static constexpr int finishingMs = 1000;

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

    // Looks at the sweep now, as the look every 500 ms does: a sweep seen ended lists its racks. For a
    // tool that waits for the sweep's end.
    void watchSweep();

    // Identify and Rename of a found device. They wait for the device (up to a connect wait, and for a
    // rename a reply wait too: 2.5 s and 5 s), so they run on a thread of their own, one after the
    // other, never on the message thread. done (answered) comes on the message thread afterwards; a
    // done that refers to a component must check that the component still exists.
    void identifyDevice (const juce::String& address, int deviceType, std::function<void (bool)> done);
    void renameDevice (const juce::String& address, const juce::String& newName, int deviceType,
                       std::function<void (bool)> done);

    // The racks the last sweep found, as the panels list them (a copy taken when a sweep starts or ends
    // and after a rename).
    const std::vector<DeviceRecord>& devices() const { return deviceCopy; }

    // Row k (0..7) of the list: whether the user wants that rack controlled. A change made while a sweep
    // runs counts when the sweep ends. Unticking a remembered rack forgets it (see Settings::macTexts).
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

    //==============================================================================
    // The browser remote (see WebRemote), started at most once, with the secrets the settings hold
    // (fresh ones for this run when the session has no settings file). Returns an empty text when it
    // listens, else why not: the session then runs without it.
    juce::String startWeb (WebOptions);

    // The running browser remote, or nullptr.
    WebRemote* web() { return webRemote.get(); }

    // New pairing secrets, stored at once; every paired browser must pair again.
    void renewWebSecrets();

    // The browser remote the settings file remembers ("[ADDR:]PORT", empty when off), as the Setup
    // dialog's "Browser remote at start" sets it; it takes effect at the next start.
    juce::String rememberedWeb();
    void rememberWeb (const juce::String& endpoint);

private:
    juce::String rememberedText (const char* key);
    void rememberText (const char* key, const juce::String& text);

    enum TimerId
    {
        secondTimer = 1,        // 1 s: every slot is asked for its state; label files; settings saved if changed
        pushTimer = 2,          // 2 s after a connection: rack-wide settings pushed
        sweepTimer = 3          // 500 ms while a sweep runs: its end
    };

    void timerCallback (int timerId) override;

    // By changes, at most once per minimumAnnouncementGapMs: the push after new connections, and the
    // listeners told.
    void announceChange();
    void startPushAfterNewConnections();
    void pushRackWideSettings();
    void labelFilesTick();
    juce::StringArray settingsSnapshot() const;
    void runDeviceRequest (std::function<Outcome<>()> request, std::function<void (bool)> done);

    RackModel rackModel;

    // Hears every change the panels show: the selected rack's values and lamps, and any layout.
    ModelChangeWatch changes { rackModel, minimumAnnouncementGapMs, [this] { announceChange(); },
                               [this] (int rack, RackModel::ChangeListener::What what)
                               { return what != RackModel::ChangeListener::What::values || rack == rackModel.selectedRack(); } };

    const bool usesSettingsFile;
    const bool pushesRackWideSettings;
    std::unique_ptr<OscServer> oscServer;
    std::unique_ptr<WebRemote> webRemote;

    juce::ApplicationProperties settingsFile;
    juce::StringArray settingsWritten;

    std::array<std::unique_ptr<RackLinkWorker>, rackSlotCount> workers;
    std::unique_ptr<NetworkDiscovery> networkDiscovery;

    // The thread of the identify and rename requests; emptied (waiting for the request under way)
    // before the discovery they use ends.
    juce::ThreadPool deviceRequests { 1 };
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

    // The phantom locks' file (beside the label files), read at the start and written on the label
    // files' pass after a change; the change count of the locks last written.
    const juce::File phantomLockFile;
    std::uint32_t phantomLocksWritten = 0;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (RackSession)
};
