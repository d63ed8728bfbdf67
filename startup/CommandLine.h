#pragma once

#include "automation/OscOptions.h"
#include "discovery/SweepAddresses.h"
#include "startup/WindowScale.h"
#include "web/WebOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

// The command lines of the application and of tarn-ctl, which share option names. Every option is one
// row of a table (CommandLine.cpp) that gives its name, the name of its value, its help line and what
// it sets; the application's help text is written from the same table, so an option is added in one
// place. The application reads it before any window opens; arguments that are no option are collected,
// not refused: desktop launchers and some systems add arguments of their own. Each tarn-ctl command
// reads the options it names and takes its racks from the other arguments.
namespace CommandLine
{
    struct Options
    {
        SweepAddresses sweep;                  // --sweep ADDR[,ADDR...]
        WindowScale::Choice scalePercent;      // --scale PERCENT, for this run only
        OscOptions osc;                        // --osc [ADDR:]PORT and --osc-allow CIDR[,CIDR...]
        std::optional<juce::String> oscEndpointText, oscAllowListText;   // those two as given
        WebOptions web;                        // --web [ADDR:]PORT
        bool help = false;                     // --help (and tarn-ctl's -h)
        bool version = false;                  // --version
        bool json = false;                     // tarn-ctl's --json
        bool yes = false;                      // tarn-ctl's --yes
        juce::StringArray others;              // the arguments that are no option read, in order
        juce::String error;                    // the first option with a missing or bad value
    };

    // The application's options.
    Options parse (const juce::StringArray& arguments);

    // Only the options named (a tarn-ctl command's); any other argument, an option of another
    // command too, stays among the others.
    Options parse (const juce::StringArray& arguments, const std::vector<const char*>& names);

    // The program's name and its arguments as the system gave their bytes
    // (Platform::commandLineArguments): the arguments after the name as text, or an error meant for
    // the user when one of them, the name included, is not standard UTF-8. The bytes are checked
    // before anything reads them as text: the framework's conversion trusts them to be standard.
    struct ArgumentTexts
    {
        juce::StringArray arguments;
        juce::String error;
    };

    ArgumentTexts argumentTexts (const std::vector<std::string>& bytes);

    // The usage, one paragraph per option, for --help.
    juce::String helpText (const juce::String& programName);

    // "Tarn 2260 ZAR" and the version, for --version.
    juce::String versionLine();

    // One line that names the arguments the application ignores (the others), or empty when there are
    // none.
    juce::String ignoredLine (const Options& options);
}
