// Launch, idle and close with eight racks, on one application instance:
//   launch: from the start of construction (workers with their default 3 s start delay, all eight
//           slots assigned at once, slot 0 selected) to the first report of slot 0 applied, and to the
//           channel strip tick that shows it;
//   idle:   eight racks connected, signal lamps moving (15 IndicatorReports a second per rack), a poll
//           per slot each second: CPU and resident memory of the process over the idle time;
//   close:  tearing it all down with eight racks connected;
//   idle with quiet racks: the same idle time with racks that send only the answers to the polls.

#include "AppSession.h"
#include "Emulators.h"
#include "Phases.h"
#include "UserAtThePanel.h"

#include <atomic>
#include <cmath>

using ProcessFigures::steadySeconds;

namespace
{
    // The emulator's mic gain of channel 0 as it starts (its own choice; see the emulator).
    constexpr int emulatorStartMicGain = 10;

    juce::StringArray eightRacks (const juce::String& indicatorRate)
    {
        juce::StringArray arguments { "--indicator-rate", indicatorRate };
        for (int slot = 0; slot < rackSlotCount; ++slot)
            arguments.addArray ({ "--rack", rackAddress (slot) });
        return arguments;
    }

    // CPU and memory of the whole process while nobody touches anything.
    void measureIdle (AppSession& session, const RunOptions& options, Report& report, const juce::String& label)
    {
        // Past the rack-wide push that follows each connection by two seconds (a smoke run does not wait).
        if (! options.quick)
            juce::Thread::sleep (3000);
        session.takeTicks();

        MemorySamples memory;
        const auto cpuBefore = ProcessFigures::cpuSeconds();
        const auto idleStart = steadySeconds();

        while (ProcessFigures::secondsSince (idleStart) < options.idleSeconds)
        {
            memory.sample();
            juce::Thread::sleep (1000);
        }

        const auto idleSeconds = ProcessFigures::secondsSince (idleStart);
        const auto cpuPercent = (ProcessFigures::cpuSeconds() - cpuBefore) / idleSeconds * 100.0;
        const auto residentMB = (double) ProcessFigures::residentKilobytes() / 1024.0;

        report.figure (juce::String::formatted ("%s CPU over %.0f s (all threads, of one core)", label.toRawUTF8(), idleSeconds),
                       juce::String::formatted ("%.2f %%", cpuPercent), "<= 1 %", cpuPercent <= 1.0);
        report.figure (label + " RSS", juce::String::formatted ("%.1f MB (peak %.1f MB, %ld threads)", residentMB,
                                                              (double) ProcessFigures::peakResidentKilobytes() / 1024.0,
                                                              ProcessFigures::threadCount()),
                       "<= 60 MB", residentMB <= 60.0);
        memory.report (report, label, 0);
        reportTicks (report, session.takeTicks());
    }
}

void runLaunchIdleClose (const RunOptions& options, Report& report)
{
    report.section ("launch, idle and close with eight racks");

    Emulator racks;
    if (! racks.start (eightRacks ("15")))
    {
        report.check ("rack emulator started", false);
        return;
    }

    std::atomic<double> shownAt { 0.0 };
    AppSession session (RackLinkWorker::defaultStartDelayMs, 0);

    // The first channel strip tick whose mic gain knob of channel 0 shows the rack's reported value.
    session.setAfterChannelRefresh ([&session, &shownAt] (double end) {
        auto& knob = session.app().channelPanel().getKnob (Param::micGain);
        if (shownAt == 0.0 && std::lround (knob.getValue() * 50) == emulatorStartMicGain)
            shownAt = end;
    });

    const auto& firstValue = session.model().rack (0).values[Param::micGain];
    double firstReportAt = 0;
    const bool reported = waitUntil ([&] { return firstValue == emulatorStartMicGain; }, std::chrono::seconds (20), std::chrono::milliseconds (1));
    firstReportAt = steadySeconds();
    const bool shown = waitUntil ([&] { return shownAt != 0.0; }, std::chrono::seconds (5), std::chrono::milliseconds (1));
    session.setAfterChannelRefresh ({});

    report.figure ("construction of model, workers and panels",
                   juce::String::formatted ("%.1f ms", session.constructionSeconds * 1000));
    report.check ("slot 0's first report applied", reported);
    report.check ("slot 0's state shown on the channel strip", shown);

    if (reported && shown)
    {
        const auto toReport = firstReportAt - session.constructedAt;
        const auto toShown = shownAt - session.constructedAt;
        report.figure ("launch to slot 0's first report applied", juce::String::formatted ("%.3f s", toReport));
        report.figure ("launch to slot 0's state shown", juce::String::formatted ("%.3f s (start delay 3 s)", toShown),
                       "<= 3.6 s", toShown <= 3.6);
    }

    const bool connected = waitUntil ([&] { return session.allConnected(); });
    report.check ("all eight racks connected", connected);

    measureIdle (session, options, report, "idle");
    report.check ("all eight racks still connected after the idle time", session.allConnected());

    const auto closeSeconds = session.close();
    report.figure ("close with eight racks connected", juce::String::formatted ("%.3f s", closeSeconds), "<= 3 s",
                   closeSeconds <= 3.0);

    const bool allClosed = waitUntil ([&] {
        int closed = 0;
        for (const auto& line : racks.log())
            if (line.event == "closed")
                ++closed;
        return closed >= rackSlotCount;
    }, std::chrono::seconds (10), std::chrono::milliseconds (100));
    report.check ("every rack's connection closed by the application", allClosed);
    report.check ("rack emulator stopped cleanly", racks.stop() == 0);

    // Racks that send nothing unasked: only the answers to the polls arrive.
    report.section ("idle with eight quiet racks");
    Emulator quietRacks;
    if (! quietRacks.start (eightRacks ("0")))
    {
        report.check ("rack emulator started", false);
        return;
    }

    AppSession quiet (0, 0);
    report.check ("all eight racks connected", waitUntil ([&] { return quiet.allConnected(); }));
    measureIdle (quiet, options, report, "idle (quiet racks)");
    quiet.close();
    report.check ("rack emulator stopped cleanly", quietRacks.stop() == 0);
}
