#include "app/TarnApplication.h"
#include "platform/Platform.h"
#include "startup/CommandLine.h"

#if JUCE_WINDOWS
START_JUCE_APPLICATION (TarnApplication)
#else
#include <iostream>

JUCE_CREATE_APPLICATION_DEFINE (TarnApplication)

// The framework reads the arguments, and the program's name for its own path, with a conversion that
// trusts them to be standard UTF-8; so they are checked before it starts. Bad text ends the process
// with code 2, as other bad arguments do.
int main (int argc, char* argv[])
{
    if (const auto error = CommandLine::argumentTexts (Platform::commandLineArguments (argc, argv)).error; error.isNotEmpty())
    {
        std::cerr << "Tarn2260ZARapp: " << error << std::endl;
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
#endif
