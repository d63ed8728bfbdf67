#include "session/RackSession.h"

#include "files/PhantomLockFile.h"
#include "files/Settings.h"

RackSession::RackSession (Places places)
    : usesSettingsFile (places.usesSettingsFile),
      pushesRackWideSettings (places.pushesRackWideSettings),
      labelFiles (places.dataFolder),
      phantomLockFile (PhantomLockFile::in (places.dataFolder))
{
    rackModel.user().phantomLocks() = PhantomLockFile::read (phantomLockFile);
    phantomLocksWritten = rackModel.phantomLocks().changeCount();

    if (usesSettingsFile)
    {
        Settings::setUp (settingsFile, places.dataFolder, places.earlierDataFolder);
        Settings::read (settingsFile, rackModel);
    }

    settingsWritten = settingsSnapshot();
    changes.setWatching (true);

    for (int slot = 0; slot < rackSlotCount; ++slot)
        workers[(size_t) slot] = std::make_unique<RackLinkWorker> (rackModel, slot, places.workerStartDelayMs);

    networkDiscovery = std::make_unique<NetworkDiscovery> (true, std::move (places.discovery));

    startTimer (secondTimer, 1000);
    startTimer (sweepTimer, 500);
    refreshRacks();
}

RackSession::~RackSession()
{
    // Automation stops first: nothing more may arrive while the workers stop.
    oscServer.reset();
    webRemote.reset();

    for (auto id : { secondTimer, pushTimer, sweepTimer })
        stopTimer (id);

    // Changes made just before the end (a knob turned as the window closes, an OSC edit before a stop
    // signal) still go out: every worker sends what is pending, at its usual pace, all side by side,
    // for at most finishingMs together.
    const auto finishBy = RackLinkWorker::Clock::now() + std::chrono::milliseconds (finishingMs);

    for (auto& worker : workers)
        worker->finishPendingChanges (finishBy);

    for (auto& worker : workers)
        worker->waitForThreadToExit (juce::jmax (0, (int) std::chrono::ceil<std::chrono::milliseconds> (
                                                        finishBy - RackLinkWorker::Clock::now()).count()));

    // Every worker is asked to stop before the first one is waited for, so their last ticks (a connect
    // attempt may take up to 2 s) run out side by side instead of one after another.
    for (auto& worker : workers)
        worker->signalThreadShouldExit();

    for (auto& worker : workers)
        worker.reset();

    deviceRequests.removeAllJobs (true, 10000);
    networkDiscovery.reset();
    changes.setWatching (false);

    // Texts edited since the last once-a-second pass (typed just before closing, set over OSC just
    // before a stop signal) would otherwise end with the process.
    labelFilesTick();

    if (usesSettingsFile)
        Settings::write (settingsFile, rackModel).logIfFailed ("the settings could not be saved");

    settingsFile.closeFiles();
}

//==============================================================================
void RackSession::startScan()
{
    networkDiscovery->startScan();
    ticks = {};
    startTimer (sweepTimer, 500);

    // Shown at once: a sweep shorter than one look at the discovery (loopback, a host without
    // addresses) would otherwise go unseen, and its results would never be listed.
    sweepWasIdle = false;
    refreshRacks();
}

void RackSession::identifyDevice (const juce::String& address, int deviceType, std::function<void (bool)> done)
{
    runDeviceRequest ([this, address, deviceType] { return networkDiscovery->sendIdentify (address, deviceType); },
                      std::move (done));
}

void RackSession::renameDevice (const juce::String& address, const juce::String& newName, int deviceType,
                                std::function<void (bool)> done)
{
    runDeviceRequest ([this, address, newName, deviceType] { return networkDiscovery->sendRename (address, newName, deviceType); },
                      std::move (done));
}

void RackSession::runDeviceRequest (std::function<Outcome<>()> request, std::function<void (bool)> done)
{
    deviceRequests.addJob ([request = std::move (request), done = std::move (done)]
    {
        const bool answered = request().ok();
        juce::MessageManager::callAsync ([done, answered] { done (answered); });
    });
}

void RackSession::setTicked (int row, bool ticked)
{
    ticks[(size_t) row] = ticked;

    // Only the user's untick forgets a remembered rack; one that is off for a run stays remembered.
    if (! ticked && row < (int) deviceCopy.size())
        for (int slot = 0; slot < rackSlotCount; ++slot)
            if (rackModel.savedMacAddress (slot) == formatMac (deviceCopy[(size_t) row].mac()))
                rackModel.user().rememberMac (slot, {});

    if (! isSweeping())
        refreshRacks();
}

void RackSession::refreshRacks()
{
    deviceCopy = networkDiscovery->copyDevices();
    assignRackSlots (rackModel, deviceCopy, ticks, firstRefresh);
    listeners.call ([] (Listener& l) { l.discoveryChanged(); });
}

void RackSession::watchSweep()
{
    const bool idle = networkDiscovery->isIdle();

    if (idle == sweepWasIdle)
        return;

    sweepWasIdle = idle;

    if (idle)
        stopTimer (sweepTimer);

    refreshRacks();
}

//==============================================================================
void RackSession::timerCallback (int timerId)
{
    switch (timerId)
    {
        case secondTimer:
            for (int s = 0; s < rackSlotCount; ++s)
                rackModel.user().requestPoll (s);

            labelFilesTick();
            saveSettingsIfChanged();
            break;

        case pushTimer:
            pushRackWideSettings();
            break;

        case sweepTimer:
            watchSweep();
            break;

        default:
            break;
    }
}

void RackSession::announceChange()
{
    startPushAfterNewConnections();
    listeners.call ([] (Listener& l) { l.rackStateChanged(); });
}

void RackSession::startPushAfterNewConnections()
{
    // The rack-wide settings go to every rack that connected, 2 s after the first of them; a session
    // that does not push them (a tool's) leaves the new connections alone.
    if (! pushesRackWideSettings)
        return;

    for (int s = 0; s < rackSlotCount; ++s)
        if (rackModel.justConnected (s) && ! isTimerRunning (pushTimer))
            startTimer (pushTimer, 2000);
}

void RackSession::pushRackWideSettings()
{
    stopTimer (pushTimer);

    for (int s = 0; s < rackSlotCount; ++s)
        if (rackModel.user().takeNewConnection (s))
            rackModel.user().requestRackWidePush (s);
}

void RackSession::labelFilesTick()
{
    for (int r = 0; r < rackSlotCount; ++r)
    {
        // The first time a rack's MAC address shows up in a slot, its saved texts are loaded.
        bool textsLoaded = false;
        labelFiles.loadRackFile (rackModel, r, textsLoaded);

        if (textsLoaded)
        {
            rackModel.user().textsWritten (r);
            listeners.call ([r] (Listener& l) { l.rackTextsLoaded (r); });
        }

        juce::StringArray texts;
        const auto& record = rackModel.rack (r);

        for (int c = 0; c < channelCount; ++c)
        {
            texts.add (record.channelLabel[c]);
            texts.add (record.channelNotes[c]);
        }

        if (texts == textsWritten[(size_t) r])
            continue;

        // A failed save keeps the old texts as the last written ones, so the next pass tries again.
        if (firstLabelFilesTick || labelFiles.saveRackFile (rackModel, r))
            textsWritten[(size_t) r] = texts;
    }

    firstLabelFilesTick = false;

    // The phantom locks are written after a change, and again at every pass until that succeeds.
    if (const auto changes = rackModel.phantomLocks().changeCount(); changes != phantomLocksWritten
                                                                      && PhantomLockFile::write (rackModel.phantomLocks(), phantomLockFile))
        phantomLocksWritten = changes;
}

//==============================================================================
juce::StringArray RackSession::settingsSnapshot() const
{
    auto snapshot = Settings::macTexts (rackModel);

    for (int n = 0; n < rackSlotCount; ++n)
        snapshot.add (juce::String ((int) rackModel.rack (n).values[Param::unitLock]));

    return snapshot;
}

void RackSession::saveSettingsIfChanged()
{
    auto snapshot = settingsSnapshot();

    // A failed write is tried again at the next pass.
    if (usesSettingsFile && snapshot != settingsWritten && Settings::write (settingsFile, rackModel))
        settingsWritten = std::move (snapshot);
}

//==============================================================================
juce::String RackSession::startOsc (OscOptions options)
{
    jassert (oscServer == nullptr);
    oscServer = std::make_unique<OscServer> (rackModel, std::move (options));
    return oscServer->problem();
}

juce::String RackSession::oscStatus() const
{
    if (oscServer == nullptr)
        return {};

    const auto port = juce::String (oscServer->options().port);
    return oscServer->isListening() ? "OSC: UDP port " + juce::String (oscServer->port()) : "OSC off: port " + port + " taken";
}

juce::String RackSession::rememberedOsc()
{
    return rememberedText (Settings::oscKey);
}

void RackSession::rememberOsc (const juce::String& endpoint)
{
    rememberText (Settings::oscKey, endpoint);
}

juce::String RackSession::rememberedText (const char* key)
{
    auto* user = usesSettingsFile ? settingsFile.getUserSettings() : nullptr;
    return user != nullptr ? user->getValue (key) : juce::String();
}

void RackSession::rememberText (const char* key, const juce::String& text)
{
    if (! usesSettingsFile)
        return;

    if (auto* user = settingsFile.getUserSettings())
        user->setValue (key, text);

    // Written with the racks and locks: a write now keeps the file in step.
    Settings::write (settingsFile, rackModel).logIfFailed ("the settings could not be saved");
}

//==============================================================================
juce::String RackSession::startWeb (WebOptions options)
{
    jassert (webRemote == nullptr);
    const auto secrets = usesSettingsFile ? PairingSecrets::fromSettings (settingsFile) : PairingSecrets::make();
    webRemote = std::make_unique<WebRemote> (rackModel, std::move (options), secrets);
    return webRemote->problem();
}

void RackSession::renewWebSecrets()
{
    const auto secrets = usesSettingsFile ? PairingSecrets::renew (settingsFile) : PairingSecrets::make();

    if (webRemote != nullptr)
        webRemote->setSecrets (secrets);
}

juce::String RackSession::rememberedWeb()
{
    return rememberedText (Settings::webKey);
}

void RackSession::rememberWeb (const juce::String& endpoint)
{
    rememberText (Settings::webKey, endpoint);
}
