#pragma once

#include "discovery/NetworkDiscovery.h"
#include "platform/Platform.h"
#include "ui/SetupPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The data folder (settings, label files) of a test: the test process runs with a home folder of its
// own (see UiTestMain.cpp), and each test that uses this starts with the folder empty.
inline juce::File emptyDataFolder()
{
    const auto folder = Platform::dataFolder();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (home.getFileName().contains ("tarn-ui-home")) << "refusing to touch " << folder.getFullPathName();
    if (! home.getFileName().contains ("tarn-ui-home"))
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
