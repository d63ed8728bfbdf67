// Load and fault run of the application's core (model, eight rack workers, channel strip and master
// section panels) against emulated racks on 127.0.0.131..138, headless, with the message loop running
// the panels' refreshes as in the application. Prints figures against their goals and checks of
// correctness; the exit status is 1 when a check failed (a missed goal only shows in the output).
//
//   build/bin/bench-load [--quick | --soak MINUTES] [--phase launch|flood|hostile]...
//
// Phases: launch (launch to the first rack's state shown, idle CPU and memory, close), flood (eight
// racks reporting as fast as they can for 60 s), hostile (one misbehaving rack per emulator fault).
// --quick shortens every timed part to a few seconds for a smoke run; --soak runs the flood phase for
// MINUTES (alone, unless phases are named), to show memory that creeps or changes that stop arriving.
// The run stops itself: a watchdog ends it (and its emulators) if it overstays its time, and SIGINT,
// SIGTERM or SIGHUP end it at once, emulators included.

#include "Emulators.h"
#include "Phases.h"
#include "Report.h"
#include "platform/StopSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace
{
    const char* const usage = "usage: bench-load [--quick | --soak MINUTES] [--phase launch|flood|hostile]...\n";

    // Runs the phases away from the message thread, which meanwhile runs its dispatch loop as the
    // application's does, and stops that loop at the end.
    class Director : public juce::Thread
    {
    public:
        Director (RunOptions optionsToUse, std::set<std::string> phasesToRun)
            : juce::Thread ("load director"), options (optionsToUse), phases (std::move (phasesToRun))
        {
        }

        void run() override
        {
            const auto wanted = [this] (const char* phase) { return phases.empty() || phases.count (phase) > 0; };

            if (wanted ("launch"))
                runLaunchIdleClose (options, report);
            if (wanted ("flood"))
                runFlood (options, report);
            if (wanted ("hostile"))
                runHostileRacks (options, report);

            report.printSummary();
            passed = report.allChecksPassed();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }

        bool passed = false;

    private:
        const RunOptions options;
        const std::set<std::string> phases;
        Report report;
    };

    // Ends the run, and the emulators it started, if it is still going after the time it may take.
    void startWatchdog (int seconds)
    {
        std::thread ([seconds] {
            std::this_thread::sleep_for (std::chrono::seconds (seconds));
            Emulator::killAll();
            std::fprintf (stderr, "bench-load: still running after %d s; stopped\n", seconds);
            std::_Exit (3);
        }).detach();
    }

    // A run stopped from outside (Ctrl+C, kill) takes its emulators with it, so none is left holding
    // the racks' addresses.
    void stopOnSignals()
    {
        StopSignals::watch ([] {
            Emulator::killAll();
            std::fputs ("bench-load: stopped by a signal\n", stderr);
            std::_Exit (130);
        });
    }
}

int main (int argc, char** argv)
{
    RunOptions options;
    std::set<std::string> phases;
    bool soak = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument == "--quick")
        {
            options.quick = true;
            options.idleSeconds = 3;
            options.floodSeconds = 5;
            options.faultSeconds = 2;
        }
        else if (argument == "--soak" && i + 1 < argc && std::atoi (argv[i + 1]) > 0)
        {
            options.floodSeconds = 60.0 * std::atoi (argv[++i]);
            soak = true;
        }
        else if (argument == "--phase" && i + 1 < argc
                 && std::set<std::string> { "launch", "flood", "hostile" }.count (argv[i + 1]) > 0)
        {
            phases.insert (argv[++i]);
        }
        else
        {
            std::fputs (usage, argument == "--help" ? stdout : stderr);
            return argument == "--help" ? 0 : 2;
        }
    }

    // Draws nothing on screen: keep away from any real display.
    setenv ("DISPLAY", ":199", 1);
    juce::ScopedJuceInitialiser_GUI framework;

    if (soak && phases.empty())
        phases.insert ("flood");

    stopOnSignals();
    startWatchdog ((options.quick ? 300 : 900) + (soak ? (int) options.floodSeconds : 0));

    Director director (options, phases);
    director.startThread();
    juce::MessageManager::getInstance()->runDispatchLoop();
    director.stopThread (-1);
    return director.passed ? 0 : 1;
}
