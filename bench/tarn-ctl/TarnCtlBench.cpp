// tarn-ctl as a script runs it, against build/bin/rack-emulator with one rack on 127.0.95.21 (named by
// its address, so no sweep): the time from the process's start to its exit of
//   set 127.0.95.21 ch3.gain=N   (N alternating, so that every run puts a command on the wire; the
//                                 emulator's log must show it once the process has ended)
//   show 127.0.95.21
// over the given number of runs each (20 by default): p50, p99, max. Goals: p50 <= 300 ms for both.
// Run: build/bin/bench-tarn-ctl [RUNS] (in a network namespace of its own: tests/support/in_own_network.sh).

#include "ProcessFigures.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <cstdio>

namespace
{
    const juce::String rack = "127.0.95.21";

    // Runs tarn-ctl with the arguments to its end; the seconds it took, or -1 when it failed.
    double timedRun (const juce::StringArray& arguments)
    {
        juce::StringArray command { testsupport::binDirectory().getChildFile ("tarn-ctl").getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess tool;
        const auto start = ProcessFigures::steadySeconds();

        if (! tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        const auto output = tool.readAllProcessOutput();
        tool.waitForProcessToFinish (60000);
        const auto seconds = ProcessFigures::secondsSince (start);

        if (tool.getExitCode() != 0)
        {
            std::fprintf (stderr, "tarn-ctl %s: exit %u\n%s", arguments.joinIntoString (" ").toRawUTF8(), tool.getExitCode(), output.toRawUTF8());
            return -1;
        }

        return seconds;
    }

    // The channel-3 SettingsCommand with the given mic gain among the new lines of the log.
    bool commandArrived (testsupport::LogTail& tail, int gainDb)
    {
        const auto wanted = juce::String::toHexString (gainDb).paddedLeft ('0', 2);

        return waitUntil ([&]
        {
            for (const auto& line : tail.newLines())
                if (line.rack == rack && line.isFrame ("in") && line.length == 20 && line.payload.startsWith ("6302")
                    && line.payload.substring (22, 24) == wanted)
                    return true;

            return false;
        });
    }

    void print (const char* what, const std::vector<double>& seconds)
    {
        const auto s = ProcessFigures::summarise (seconds);
        std::printf ("%-34s %5zu runs   p50 %6.1f ms   p99 %6.1f ms   max %6.1f ms   (goal p50 <= 300 ms)\n", what, s.count,
                     s.p50 * 1000.0, s.p99 * 1000.0, s.max * 1000.0);
    }
}

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 20;

    // The tool keeps per-rack label files in the user's data folder: a folder of the bench's own.
    const juce::TemporaryFile home;
    home.getFile().createDirectory();
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    testsupport::RackEmulator emulator;

    if (! emulator.start ({ "--rack", rack + ",Bench", "--indicator-rate", "0" }))
    {
        std::fprintf (stderr, "%s\n", emulator.failure.toRawUTF8());
        return 1;
    }

    testsupport::LogTail tail (emulator.logFile);
    std::vector<double> sets, shows;

    for (int i = 0; i < runs; ++i)
    {
        // Mic gain 40 or 41 dB, sent as 20 below the dB value.
        const int gainDb = 40 + i % 2;
        const auto seconds = timedRun ({ "set", rack, "ch3.input=mic", "ch3.gain=" + juce::String (gainDb) });

        if (seconds < 0 || ! commandArrived (tail, gainDb - 20))
        {
            std::fprintf (stderr, "run %d: the command did not reach the rack\n", i + 1);
            return 1;
        }

        sets.push_back (seconds);
    }

    for (int i = 0; i < runs; ++i)
    {
        const auto seconds = timedRun ({ "show", rack });

        if (seconds < 0)
            return 1;

        shows.push_back (seconds);
    }

    std::printf ("tarn-ctl against one emulated rack on %s, named by its address (no sweep)\n", rack.toRawUTF8());
    print ("set RACK ch3.gain=N, command sent", sets);
    print ("show RACK", shows);
    return 0;
}
