#pragma once

#include <juce_core/juce_core.h>

// The small layer over what differs between operating systems.
namespace Platform
{
    // The folder that holds the settings and label files: the user's application data folder
    // (~/.config on Linux, the roaming AppData folder on Windows) + "Tarn/Tarn2260ZARapp".
    juce::File dataFolder();

    // Names the calling thread for debuggers and system tools. Names longer than the platform allows
    // (15 bytes on Linux) are cut, never refused.
    void nameCurrentThread (const juce::String& name);

    // The calling thread's name as the system reports it (empty where it cannot be read).
    juce::String currentThreadName();

    // Where the companion console-control program is installed:
    //   Windows: C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe
    //   macOS:   /Applications/Tarn 5190.app (an application bundle)
    //   Linux:   /opt/tarn/tarn-5190/bin/tarn-5190 (the usual place of an add-on package's program)
    juce::File consoleControlProgram();

    // Starts the program with no arguments when it is installed there; nothing happens, and false is
    // returned, when it is missing.
    bool startConsoleControlProgram (const juce::File& program = consoleControlProgram());
}
