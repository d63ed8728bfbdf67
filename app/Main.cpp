#include "app/TarnApplication.h"
#include "platform/Platform.h"
#include "startup/CommandLine.h"

#include <iostream>

JUCE_CREATE_APPLICATION_DEFINE (TarnApplication)

namespace
{
    // The framework reads the arguments, and the program's name for its own path, with a conversion
    // that trusts them to be standard UTF-8; so they are checked before it starts. Bad text ends the
    // process with code 2, as other bad arguments do.
    int startApplication (int argc, const char** argv)
    {
        if (const auto error = CommandLine::argumentTexts (Platform::commandLineArguments (argc, argv)).error; error.isNotEmpty())
        {
            std::cerr << "Tarn2260ZARapp: " << error << std::endl;
            return 2;
        }

        juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
#if JUCE_WINDOWS
        return juce::JUCEApplicationBase::main();
#else
        return juce::JUCEApplicationBase::main (argc, argv);
#endif
    }
}

#if JUCE_WINDOWS
// A window program has no console of its own; started from one, it writes its messages (--help,
// --version, bad arguments) there.
int __stdcall WinMain (struct HINSTANCE__*, struct HINSTANCE__*, char*, int)
{
    Platform::useParentConsole();
    return startApplication (0, nullptr);
}
#else
int main (int argc, char* argv[])
{
    return startApplication (argc, const_cast<const char**> (argv));
}
#endif
