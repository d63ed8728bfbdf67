/*
 * Checks that the platform layer starts the console-control program only when given a real program
 * file, and that it names one fixed install path per platform. On builds other than macOS, a small
 * script written into a temporary folder plays the program's part. Running the script creates a
 * marker file, and the test waits for that file to appear.
 */
#include "platform/Platform.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#if ! JUCE_MAC
// A stand-in for the console-control program, in the folder, that makes the marker file when it runs.
static juce::File standInProgram (const juce::File& folder, const juce::File& marker)
{
   #if JUCE_WINDOWS
    // The shell starts a command script as it starts a program.
    const auto program = folder.getChildFile ("Tarn 5190.cmd");
    // The echo output is redirected into the marker path, so running the script creates the file.
    // The quotes keep a path with spaces as one target.
    EXPECT_TRUE (program.replaceWithText ("@echo started> \"" + marker.getFullPathName() + "\"\r\n"));
   #else
    const auto program = folder.getChildFile ("tarn 5190");
    // The text is written with plain bytes and LF line ends, so sh reads the #! line. The single
    // quotes keep the marker path as one argument to touch.
    EXPECT_TRUE (program.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n"));
    // Without the execute bit the system cannot start the script, and the start call would have
    // nothing to run.
    EXPECT_TRUE (program.setExecutePermission (true));
   #endif
    return program;
}

TEST (ConsoleControlProgram, StartsAnInstalledProgramAndNothingWhenItIsMissing)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto marker = folder.getFile().getChildFile ("started");
    const auto missing = folder.getFile().getChildFile ("missing");

    EXPECT_FALSE (Platform::startConsoleControlProgram (missing));
    // A path that exists but is a directory must be refused just like a path that does not exist.
    EXPECT_FALSE (Platform::startConsoleControlProgram (folder.getFile()));   // a folder is no program

    EXPECT_TRUE (Platform::startConsoleControlProgram (standInProgram (folder.getFile(), marker)));
    // The script may run after the start call has returned, so the marker is waited for rather
    // than checked at once.
    EXPECT_TRUE (waitUntil ([&] { return marker.exists(); }));
}
#endif

TEST (ConsoleControlProgram, HasAFixedPlaceOnEveryPlatform)
{
   #if JUCE_WINDOWS
    // Both sides go through juce::File, so the forward slashes in the expected path are normalised
    // the same way as the platform's own path.
    EXPECT_EQ (Platform::consoleControlProgram().getFullPathName(),
               juce::File ("C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe").getFullPathName());
   #elif JUCE_MAC
    EXPECT_EQ (Platform::consoleControlProgram().getFullPathName(), "/Applications/Tarn 5190.app");
   #else
    EXPECT_EQ (Platform::consoleControlProgram().getFullPathName(), "/opt/tarn/tarn-5190/bin/tarn-5190");
   #endif
}
