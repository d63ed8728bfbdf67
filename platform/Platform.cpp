#include "platform/Platform.h"

// What every system shares; the rest is in PlatformPosix.cpp and PlatformWindows.cpp.
namespace Platform
{
    juce::File dataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarn")
            .getChildFile ("Tarn2260ZARapp");
    }

    juce::File secondDataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarn2260ZARapp");
    }

    juce::File consoleControlProgram()
    {
       #if JUCE_WINDOWS
        return juce::File ("C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe");
       #elif JUCE_MAC
        return juce::File ("/Applications/Tarn 5190.app");
       #else
        return juce::File ("/opt/tarn/tarn-5190/bin/tarn-5190");
       #endif
    }

    bool startConsoleControlProgram (const juce::File& program)
    {
       #if JUCE_MAC
        // An application bundle is a folder; the system's launcher starts it.
        const bool installed = program.isDirectory() && program.getChildFile ("Contents/MacOS").isDirectory();
       #else
        const bool installed = program.existsAsFile();
       #endif
        // Windows: the shell starts it (ShellExecute), as Explorer would. Elsewhere it is run directly.
        return installed && program.startAsProcess();
    }
}
