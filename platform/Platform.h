#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The small layer over what differs between operating systems.
namespace Platform
{
    // The folder that holds the settings and label files: the user's application data folder
    // (~/.config on Linux, the roaming AppData folder on Windows) + "Tarn/Tarn2260ZARapp".
    juce::File dataFolder();

    // Where earlier versions kept the settings file: the user's application data folder +
    // "Tarn2260ZARapp" (without "Tarn" between them). Only read, to move the file from there.
    juce::File secondDataFolder();

    // Moves source over target in one step: the target keeps its old content or gets all of the new
    // one, never a mixture. There is no copying fallback, so a failed move leaves the target as it was.
    bool moveFileOver (const juce::File& source, const juce::File& target);

    // Names the calling thread for debuggers and system tools. Names longer than the platform allows
    // (15 bytes on Linux) are cut, never refused.
    void nameCurrentThread (const juce::String& name);

    // The calling thread's name as the system reports it (empty where it cannot be read).
    juce::String currentThreadName();

    // The host's own IP addresses as text, in the system's order, IPv6 and loopback included where the
    // system lists them. Linux: the addresses of the network interfaces (the host name there usually
    // resolves to a loopback address only). Elsewhere: what the host name resolves to. Empty when the
    // system gives nothing.
    std::vector<juce::String> hostAddresses();

    // Makes a write to a socket whose peer has gone fail with an error instead of ending the process
    // (POSIX raises SIGPIPE for it; Windows has no such signal). Safe to call any number of times.
    void ignoreBrokenPipeSignal();

    // Where the companion console-control program is installed:
    //   Windows: C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe
    //   macOS:   /Applications/Tarn 5190.app (an application bundle)
    //   Linux:   /opt/tarn/tarn-5190/bin/tarn-5190 (the usual place of an add-on package's program)
    juce::File consoleControlProgram();

    // Starts the program with no arguments when it is installed there; nothing happens, and false is
    // returned, when it is missing.
    bool startConsoleControlProgram (const juce::File& program = consoleControlProgram());
}
