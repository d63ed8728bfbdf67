#include "support/HangWatchdog.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Component tests: the framework's GUI parts are initialised once for the whole run; no window is put
// on a desktop. The process gets a home folder of its own, so that no test reads or writes the user's
// real data folder (settings, label files) or documents folder. Windows reads no HOME: there the tests
// run in a Wine prefix of their own (scripts/under-wine). A test that hangs ends the run and names itself.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const testsupport::HangWatchdog watchdog;

    const auto home = juce::File::createTempFile ("tarn-ui-home");
    home.createDirectory();
   #if ! JUCE_WINDOWS
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
   #endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
