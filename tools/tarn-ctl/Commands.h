#pragma once

#include <juce_core/juce_core.h>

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

    // Whether the arguments ask for help (-h, --help).
    bool wantsHelp (const juce::StringArray& arguments);

    // Takes --sweep ADDR[,ADDR...] out of the arguments (the application's rules); the error text is
    // empty when it was good or absent.
    struct Sweep;
    Sweep takeSweep (juce::StringArray& arguments);

    // Whether stdin is a terminal (a person can answer a question).
    bool inputIsTerminal();

    // After the command's own options are taken: any argument left that starts with "-" is unknown.
    juce::String unknownOption (const juce::StringArray& arguments);
}

#include "discovery/SweepAddresses.h"

struct Commands::Sweep
{
    SweepAddresses addresses;
    juce::String error;
};
