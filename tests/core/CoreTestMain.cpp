#include "support/HangWatchdog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The core tests run with the framework's message manager in place, as its thread and connection
// classes expect; no window system is touched. A test that hangs ends the run and names itself.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const testsupport::HangWatchdog watchdog;
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
