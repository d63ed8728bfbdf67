#include "Commands.h"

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

    CommandLine::Options readOptions (juce::StringArray& arguments, std::initializer_list<const char*> names)
    {
        std::vector<const char*> read { "--help", "-h" };
        read.insert (read.end(), names.begin(), names.end());

        auto options = CommandLine::parse (arguments, read);
        arguments = options.others;
        return options;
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
        for (const auto& argument : arguments)
            if (argument.startsWith ("-"))
                return "unknown option \"" + argument + "\" (see --help)";

        return {};
    }
}
