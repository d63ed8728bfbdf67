#include "platform/Platform.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS && ! JUCE_MAC
TEST (ConsoleControlProgram, StartsAnInstalledProgramAndNothingWhenItIsMissing)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto marker = folder.getFile().getChildFile ("started");
    const auto program = folder.getFile().getChildFile ("tarn 5190");

    EXPECT_FALSE (Platform::startConsoleControlProgram (program));
    EXPECT_FALSE (Platform::startConsoleControlProgram (folder.getFile()));   // a folder is no program

    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));

    EXPECT_TRUE (Platform::startConsoleControlProgram (program));
    EXPECT_TRUE (waitUntil ([&] { return marker.exists(); }));
}
#endif

TEST (ConsoleControlProgram, HasAFixedPlaceOnEveryPlatform)
{
   #if JUCE_WINDOWS
    EXPECT_EQ (Platform::consoleControlProgram().getFullPathName(),
               juce::File ("C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe").getFullPathName());
   #elif JUCE_MAC
    EXPECT_EQ (Platform::consoleControlProgram().getFullPathName(), "/Applications/Tarn 5190.app");
   #else
    EXPECT_EQ (Platform::consoleControlProgram().getFullPathName(), "/opt/tarn/tarn-5190/bin/tarn-5190");
   #endif
}
