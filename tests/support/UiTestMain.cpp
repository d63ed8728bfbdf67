#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Component tests: the framework's GUI parts are initialised once for the whole run; no window is put
// on a desktop.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
