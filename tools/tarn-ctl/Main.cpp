// tarn-ctl: the racks from a terminal, without a window (see --help).

#include "Commands.h"

#include "platform/Platform.h"
#include "startup/CommandLine.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    // Printed on stdout when help is asked for, and on stderr before an unknown or missing command
    // fails.
    const char* const usage = R"(usage: tarn-ctl COMMAND [ARGUMENTS]

Commands:
  scan [--sweep ADDR[,ADDR...]] [--json]        list the racks found on the local networks
  show RACK [--json]                            a rack's channels and rack-wide settings
  set RACK KEY=VALUE...                         set values by the front panel's rules
  store save FILE RACK...                       save the racks' labels, notes and channels
  store diff FILE RACK... [--json]              what loading a store would change
  store load FILE RACK... [--yes]               load a store onto the racks (asks first)
  serve [--osc [ADDR:]PORT [--osc-allow CIDR[,CIDR...]]] [--web [ADDR:]PORT] RACK...
                                                OSC and the browser remote without a window

RACK is an IP address, a MAC address or a device name, as scan lists them. A rack named by its IP
address is asked there directly (on a routed network too); for racks named otherwise the command
sweeps first, and --sweep ADDR[,ADDR...] sweeps around the given addresses instead of the host's own
(each a.b.c.d sweeps a.b.c.1..254). "tarn-ctl COMMAND --help" tells more.

Exit codes: 0 done; 1 a rack could not be reached; 2 bad input (nothing was sent).
)";

    // Dispatches on the first argument. Help words are understood only in the command's place;
    // anything else, including no command, prints the usage and exits with badInput.
    int runCommand (const juce::String& command, juce::StringArray arguments)
    {
        if (command == "scan")  return Commands::scan (arguments);
        if (command == "show")  return Commands::show (arguments);
        if (command == "set")   return Commands::set (arguments);
        if (command == "store") return Commands::store (arguments);
        if (command == "serve") return Commands::serve (arguments);

        if (command == "--help" || command == "-h" || command == "help")
            return Commands::help (usage);

        std::cerr << usage;
        // With no arguments, arguments[0] is an empty string (JUCE returns one for an index out of
        // range), which gives the "must be given" message.
        return Commands::fail (Commands::badInput, command.isEmpty() ? juce::String ("a command must be given")
                                                                    : "unknown command \"" + command + "\"");
    }
}

int main (int argc, char* argv[])
{
    // Arguments become text only once their bytes are known to be standard UTF-8.
    auto [arguments, error] = CommandLine::argumentTexts (Platform::commandLineArguments (argc, argv));

    // Arguments that are not valid UTF-8 end the run with code 2 before the framework starts.
    if (error.isNotEmpty())
        return Commands::fail (Commands::badInput, error);

    const auto command = arguments[0];
    arguments.remove (0);

    // The session runs on the framework's message loop; no window is ever made.
    const juce::ScopedJuceInitialiser_GUI framework;
    // The framework is set up before any command runs because the sessions work on its message
    // loop.
    return runCommand (command, arguments);
}
