/*
 * Helpers the tarn-ctl commands share: they print failures and help and return the exit code that
 * goes with each, take --sweep out of the arguments, tell whether stdin is a terminal, and name
 * the first leftover option once a command has taken its own.
 */
#include "Commands.h"

#include "automation/CommandLineOptions.h"

#include <iostream>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace Commands
{
    int fail (int code, const juce::String& message)
    {
        std::cerr << "tarn-ctl: " << message << std::endl;
        return code;
    }

    int help (const char* text)
    {
        std::cout << text;
        return done;
    }

    bool wantsHelp (const juce::StringArray& arguments)
    {
        return arguments.contains ("--help") || arguments.contains ("-h");
    }

    Sweep takeSweep (juce::StringArray& arguments)
    {
        bool seenTwice = false;
        // takeLast removes --sweep from the arguments and reports through seenTwice whether it was
        // given again; with no --sweep the default Sweep is returned.
        const auto list = CommandLineOptions::takeLast (arguments, "--sweep", seenTwice);

        if (! list)
            return {};

        // A repeated --sweep is an error, not "last one wins", so a sweep is never chosen
        // silently.
        if (seenTwice)
            return { {}, "--sweep: given more than once" };

        auto parsed = SweepAddresses::fromList (*list);

        // The parser's reason is passed on with the option name in front.
        if (! parsed)
            return { {}, "--sweep: " + parsed.reason() };

        return { *parsed, {} };
    }

    bool inputIsTerminal()
    {
       #if JUCE_WINDOWS
        return _isatty (_fileno (stdin)) != 0;
       #else
        return isatty (STDIN_FILENO) != 0;
       #endif
    }

    juce::String unknownOption (const juce::StringArray& arguments)
    {
        // The first argument starting with "-" is the one reported; a lone "-" counts as well.
        for (const auto& argument : arguments)
            if (argument.startsWith ("-"))
                return "unknown option \"" + argument + "\" (see --help)";

        return {};
    }
}
