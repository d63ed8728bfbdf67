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

    // Makes a write to a socket whose peer has gone fail with an error instead of ending the process
    // (POSIX raises SIGPIPE for it; Windows has no such signal). Safe to call any number of times.
    void ignoreBrokenPipeSignal();
}
