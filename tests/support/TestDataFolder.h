#pragma once

#include "discovery/NetworkDiscovery.h"
#include "platform/Platform.h"
#include "ui/SetupPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The data folder (settings, label files) of a test: the test process runs with a home folder of its
// own (see UiTestMain.cpp), and each test that uses this starts with the folder empty. Windows reads
// no HOME: there the tests run in a user profile of their own, a Wine prefix that scripts/under-wine
// makes and says so in TARN_PRIVATE_PROFILE.
inline juce::File emptyDataFolder()
{
    const auto folder = Platform::dataFolder();
   #if JUCE_WINDOWS
    const bool ownFolder = std::getenv ("TARN_PRIVATE_PROFILE") != nullptr;
   #else
    const bool ownFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFileName().contains ("tarn-ui-home");
   #endif
    EXPECT_TRUE (ownFolder) << "refusing to touch " << folder.getFullPathName();
    if (! ownFolder)
        std::abort();

    folder.deleteRecursively();
    return folder;
}

// Discovery settings for panels whose tests need no racks: the sweep has no address to start from, so
// it probes nothing and ends at once.
inline NetworkDiscovery::Settings sweepNothing()
{
    NetworkDiscovery::Settings settings;
    settings.localAddresses = [] { return std::vector<juce::String>(); };
    return settings;
}

// Places of a rack session for tests without racks: no sweep, and the test process's own data folder.
inline RackSession::Places placesWithoutRacks()
{
    RackSession::Places places;
    places.discovery = sweepNothing();
    return places;
}

// A folder of its own in the temporary directory, deleted with everything in it at the end.
struct TemporaryFolder
{
    juce::TemporaryFile temporary;
    juce::File folder = temporary.getFile();
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
};
