#pragma once

#include "startup/CommandLine.h"

#include <juce_core/juce_core.h>

#include <initializer_list>

// The tool's commands. Each takes the arguments after its name and returns the process's exit code:
// 0 done, 1 a rack could not be reached (or a file not written), 2 bad input (nothing sent).
namespace Commands
{
    int scan (juce::StringArray arguments);
    int show (juce::StringArray arguments);
    int set (juce::StringArray arguments);
    int store (juce::StringArray arguments);
    int serve (juce::StringArray arguments);

    // Exit codes.
    constexpr int done = 0;
    constexpr int unreachable = 1;
    constexpr int badInput = 2;

    // Prints "tarn-ctl: MESSAGE" on stderr and returns the code.
    int fail (int code, const juce::String& message);

    // Prints a command's help on stdout and returns done.
    int help (const char* text);

    // Takes the command's options out of the arguments, by the table the application reads its own
    // with (--help and -h are always read), and leaves the others.
    CommandLine::Options readOptions (juce::StringArray& arguments, std::initializer_list<const char*> names);

    // Whether stdin is a terminal (a person can answer a question).
    bool inputIsTerminal();

    // After the command's own options are taken: any argument left that starts with "-" is unknown.
    juce::String unknownOption (const juce::StringArray& arguments);
}

